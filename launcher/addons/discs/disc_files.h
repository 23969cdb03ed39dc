// Finding a file of a disc listing by its path, ASCII letter case ignored.
#pragma once
#include <string>
#include <unordered_map>
#include <vector>

#include "launcher/shell/disc/xbox_image.h"

namespace addons {

// The first listed file with this path. Fails "a file is missing on the
// disc: " + the path as given.
const iso::File& FindDiscFile(const std::vector<iso::File>& files, const std::string& path);

// An index of a listing for many look-ups (a disc holds up to 100,000
// files): the same answers as FindDiscFile without a scan per name. The
// listing must outlive the index and stay unchanged.
class DiscIndex {
 public:
  explicit DiscIndex(const std::vector<iso::File>& files);
  const iso::File& Find(const std::string& path) const;

 private:
  const std::vector<iso::File>& files_;
  std::unordered_map<std::string, size_t> first_;  // folded path -> first file
};

}  // namespace addons
