#include <algorithm>

#include "launcher/online/bundles/folder_walk.h"
#include "launcher/online/bundles/save_bundle.h"
#include "launcher/online/bundles/save_places.h"
#include "launcher/online/file_bytes.h"
#include "runtime/log/text_convert.h"
#include "services/profile_format/package_meta.h"

std::string BuildSaveBundle(uint64_t xuid, const std::string& key, BundleOutcome* outcome) {
  BundleOutcome ignored;
  BundleOutcome& why = outcome ? *outcome : ignored;
  const std::filesystem::path folder = SaveFolderPath(xuid, key);
  std::vector<WalkedFile> files;
  // A folder that can't be listed whole would give a bundle without some of
  // its files, which another PC would install as the save.
  why = BundleOutcome::Unreadable;
  const bool listed = WalkFilesNoFollow(folder, &files);
  if (listed && files.empty()) why = BundleOutcome::NoFiles;
  if (!listed || files.empty()) return {};
  SaveBundleParts parts;
  parts.meta = BundleMetaText(ReadFileBytes(MetaFilePath(folder)));
  parts.thumbnail = ReadFileBytes(ThumbnailFilePath(folder));
  uint64_t total = parts.meta.size() + parts.thumbnail.size();
  for (const WalkedFile& f : files) total += f.size;
  if (total > kMaxBundleContent) {
    why = BundleOutcome::TooBig;
    return {};
  }
  parts.files.resize(files.size());
  for (size_t i = 0; i < files.size(); ++i) {
    BundleFile& entry = parts.files[i];
    entry.path = WideToUtf8(files[i].relative.wstring());
    std::replace(entry.path.begin(), entry.path.end(), '\\', '/');
    // A file that can't be read makes no bundle (not one that carries it
    // empty), and neither does one that grew past its listed size meanwhile
    // (the limit was checked on those sizes).
    if (!ReadFileBytesChecked(files[i].full, &entry.data) || entry.data.size() > files[i].size) return {};
  }
  why = BundleOutcome::Built;
  return MakeSaveBundle(std::move(parts));
}
