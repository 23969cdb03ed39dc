/*
 * Looks up a disc's files by path with letter case folded, by a scan for single look-ups or a hash
 * index for many. Both return the first match and fail through Missing.
 */
#include "launcher/addons/discs/disc_files.h"

#include "launcher/addons/archive/addons_error.h"

namespace addons {
namespace {
[[noreturn]] void Missing(const std::string& path) { Fail("a file is missing on the disc: " + path); }
}  // namespace

const iso::File& FindDiscFile(const std::vector<iso::File>& files, const std::string& path) {
  const std::string folded = iso::FoldCase(path);
  for (const iso::File& file : files) {
    if (file.path.size() == folded.size() && iso::FoldCase(file.path) == folded) return file;
  }
  Missing(path);
}

DiscIndex::DiscIndex(const std::vector<iso::File>& files) : files_(files) {
  first_.reserve(files.size());
  // emplace leaves an existing key alone, so the first of two paths that fold alike wins.
  for (size_t i = 0; i < files.size(); ++i) first_.emplace(iso::FoldCase(files[i].path), i);
}

const iso::File& DiscIndex::Find(const std::string& path) const {
  const auto found = first_.find(iso::FoldCase(path));
  if (found == first_.end()) Missing(path);
  return files_[found->second];
}

}  // namespace addons
