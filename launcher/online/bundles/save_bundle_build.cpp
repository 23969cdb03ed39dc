#include <algorithm>

#include "launcher/online/bundles/bundle_fields.h"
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
  // The files in the bundle's order (byte order of the "/" path), each read
  // straight into its field.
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
  std::string bundle;
  bundle.reserve(size);
  bundle = "GVS1";
  AppendField(bundle, parts.meta);
  AppendField(bundle, parts.thumbnail);
  for (const auto& [path, i] : order) {
    AppendField(bundle, path);
    // A file that can't be read makes no bundle (not one that carries it
    // empty), and neither does one that grew past its listed size meanwhile
    // (the limit was checked on those sizes).
    const size_t at = bundle.size();
    bundle.append(4, '\0');
    if (!AppendFileBytes(files[i].full, files[i].size, &bundle)) return {};
    const uint32_t n = static_cast<uint32_t>(bundle.size() - at - 4);
    for (int k = 0; k < 4; ++k) bundle[at + k] = static_cast<char>((n >> (8 * k)) & 0xFF);
  }
  why = BundleOutcome::Built;
  return bundle;
}
