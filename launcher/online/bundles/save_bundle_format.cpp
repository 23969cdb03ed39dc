// The bundle's bytes, independent of where the save lives.
#include <algorithm>
#include <set>

#include "launcher/online/bundles/bundle_fields.h"
#include "launcher/online/bundles/save_bundle.h"
#include "launcher/online/bundles/save_key.h"

namespace {

// Lowers only A to Z, so the bytes of a multi-byte UTF-8 character, all 0x80 or higher, pass
// through unchanged.
std::string AsciiLower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// Checks the text between slashes piece by piece, empty pieces included: "a//b" gives "a", "" and
// "b", and "a/" gives "a" and "".
bool IsValidBundlePath(const std::string& path) {
  size_t start = 0;
  while (true) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    if (!IsValidBundlePathComponent(path.substr(start, end - start))) return false;
    if (end == path.size()) return true;
    start = end + 1;
  }
}

}  // namespace

std::string BundleMetaText(const std::string& meta_file) {
  std::string text;
  size_t start = 0;
  while (start < meta_file.size()) {
    size_t end = meta_file.find('\n', start);
    if (end == std::string::npos) end = meta_file.size();
    std::string line = meta_file.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.compare(0, 8, "creator=") == 0) continue;
    // A last line without a line feed gains one: "x" becomes "x\n".
    text += line + "\n";
  }
  return text;
}

std::string MakeSaveBundle(SaveBundleParts parts) {
  // Strings compare as unsigned bytes, so "a.txt" comes before "a/z" ('.' is 0x2E, '/' is 0x2F).
  // BuildInto sorts the same way; the two must agree for equal saves to give equal bytes.
  std::stable_sort(parts.files.begin(), parts.files.end(),
                   [](const BundleFile& a, const BundleFile& b) { return a.path < b.path; });
  // 12 is the magic and the lengths of metadata and thumbnail, 4 bytes each; 8 is the two lengths
  // of a file.
  size_t size = 12 + parts.meta.size() + parts.thumbnail.size();
  for (const BundleFile& f : parts.files) size += 8 + f.path.size() + f.data.size();
  std::string bundle;
  bundle.reserve(size);
  bundle = "GVS1";
  AppendField(bundle, parts.meta);
  AppendField(bundle, parts.thumbnail);
  for (const BundleFile& f : parts.files) {
    AppendField(bundle, f.path);
    AppendField(bundle, f.data);
  }
  return bundle;
}

std::optional<SaveBundleParts> ParseSaveBundle(const std::string& bundle) {
  if (bundle.size() < 4 || bundle.compare(0, 4, "GVS1") != 0) return std::nullopt;
  SaveBundleParts parts;
  size_t at = 4;
  if (!ReadField(bundle, &at, &parts.meta) || !ReadField(bundle, &at, &parts.thumbnail)) return std::nullopt;
  std::set<std::string> seen;
  // Ends only when the last field stops exactly at the bundle's end; bytes left over are read as
  // another path and data.
  while (at < bundle.size()) {
    BundleFile f;
    if (!ReadField(bundle, &at, &f.path) || !ReadField(bundle, &at, &f.data)) return std::nullopt;
    if (!IsValidBundlePath(f.path)) return std::nullopt;
    // Windows names are case-blind: one file would silently replace the other.
    if (!seen.insert(AsciiLower(f.path)).second) return std::nullopt;
    parts.files.push_back(std::move(f));
  }
  if (parts.files.empty()) return std::nullopt;
  return parts;
}
