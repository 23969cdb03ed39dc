#include <algorithm>
#include <memory>

#include "launcher/online/bundles/bundle_fields.h"
#include "launcher/online/bundles/bundle_packer.h"
#include "launcher/online/bundles/folder_walk.h"
#include "launcher/online/bundles/save_bundle.h"
#include "launcher/online/bundles/save_places.h"
#include "launcher/online/file_bytes.h"
#include "runtime/log/text_convert.h"
#include "services/profile_format/package_meta.h"

namespace {

// Builds the save's bundle into *bundle (left empty when none is made).
// With a packer asked for (level given), one follows the reads and is left
// in *packer for the caller to finish; it is gone again when no bundle is made.
bool BuildInto(uint64_t xuid, const std::string& key, BundleOutcome& why, std::string* bundle, int level,
               std::unique_ptr<BundlePacker>* packer) {
  bundle->clear();
  const std::filesystem::path folder = SaveFolderPath(xuid, key);
  std::vector<WalkedFile> files;
  // A folder that can't be listed whole would give a bundle without some of
  // its files, which another PC would install as the save.
  why = BundleOutcome::Unreadable;
  const bool listed = WalkFilesNoFollow(folder, &files);
  if (listed && files.empty()) why = BundleOutcome::NoFiles;
  if (!listed || files.empty()) return false;
  SaveBundleParts parts;
  parts.meta = BundleMetaText(ReadFileBytes(MetaFilePath(folder)));
  parts.thumbnail = ReadFileBytes(ThumbnailFilePath(folder));
  uint64_t total = parts.meta.size() + parts.thumbnail.size();
  for (const WalkedFile& f : files) total += f.size;
  if (total > kMaxBundleContent) {
    why = BundleOutcome::TooBig;
    return false;
  }
  // The files in the bundle's order (byte order of the "/" path).
  std::vector<std::pair<std::string, size_t>> order(files.size());
  for (size_t i = 0; i < files.size(); ++i) {
    order[i].first = WideToUtf8(files[i].relative.wstring());
    std::replace(order[i].first.begin(), order[i].first.end(), '\\', '/');
    order[i].second = i;
  }
  std::stable_sort(order.begin(), order.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  size_t size = 12 + parts.meta.size() + parts.thumbnail.size();
  for (const auto& [path, i] : order) size += 8 + path.size() + files[i].size;
  // Room for the whole bundle at once: growing within it never moves the
  // buffer, so each file is read straight into its field and a packer can
  // follow the reads. Each field is sized (zero-filled) only just before it
  // is read, beside the compression of the fields before it.
  bundle->reserve(size);
  bundle->append("GVS1", 4);
  AppendField(*bundle, parts.meta);
  AppendField(*bundle, parts.thumbnail);
  if (packer) *packer = std::make_unique<BundlePacker>(bundle->data(), size, level);
  for (const auto& [path, i] : order) {
    AppendField(*bundle, path);
    // A file that can't be read makes no bundle (not one that carries it
    // empty), and neither does one that grew past its listed size meanwhile
    // (the limit was checked on those sizes). One that shrank gives what it
    // holds.
    const size_t at = bundle->size();
    bundle->resize(at + 4 + static_cast<size_t>(files[i].size));
    uint64_t got = 0;
    if (!ReadFileInto(files[i].full, bundle->data() + at + 4, files[i].size, &got)) {
      if (packer) packer->reset();  // before the buffer goes
      bundle->clear();
      return false;
    }
    PutFieldLength(bundle->data() + at, static_cast<uint32_t>(got));
    bundle->resize(at + 4 + static_cast<size_t>(got));
    if (packer) (*packer)->Advance(bundle->size());
  }
  why = BundleOutcome::Built;
  return true;
}

}  // namespace

std::string BuildSaveBundle(uint64_t xuid, const std::string& key, BundleOutcome* outcome) {
  BundleOutcome ignored;
  std::string bundle;
  BuildInto(xuid, key, outcome ? *outcome : ignored, &bundle, 0, nullptr);
  return bundle;
}

PackedSaveBundle BuildPackedSaveBundle(uint64_t xuid, const std::string& key, int level,
                                       const std::function<void()>& files_read, BundleOutcome* outcome) {
  BundleOutcome ignored;
  PackedSaveBundle result;
  std::unique_ptr<BundlePacker> packer;
  const bool built = BuildInto(xuid, key, outcome ? *outcome : ignored, &result.bundle, level, &packer);
  if (files_read) files_read();
  if (built) result.packed = packer->Finish(result.bundle.size());
  return result;
}
