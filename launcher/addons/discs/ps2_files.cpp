#include "launcher/addons/discs/ps2_files.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <system_error>

namespace addons {
namespace {

constexpr uint64_t kBlock = 2048;
constexpr uint64_t kDescriptorAt = 0x8000;
constexpr size_t kRecordHead = 33;  // bytes before the name

uint32_t U32(const std::string& bytes, size_t at) {
  return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
         uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
}

struct Walk {
  const IsoReader& reader;
  std::vector<iso::File>& files;
  Ps2Listing& listing;
  std::set<uint32_t> folders_seen;  // extents already walked
  uint64_t folder_bytes = 0;
};

bool WalkFolder(Walk& walk, uint32_t block, uint32_t length, const std::string& prefix, int depth) {
  if (depth > kMaxIsoDepth) return false;
  // A folder record pointing back at its own folder, its parent or another
  // folder's extent would make the walk repeat itself: each extent once.
  if (!walk.folders_seen.insert(block).second) return false;
  walk.folder_bytes += length;
  if (walk.folder_bytes > kMaxIsoFolderBytes) return false;
  std::string data;
  if (!ReadIsoRange(walk.reader, uint64_t(block) * kBlock, length, data)) return false;

  const uint64_t n = length;
  // Room for the folder's records at the least record length, so that a
  // large listing isn't moved again and again.
  const size_t room = std::min(walk.files.size() + size_t(n / 34), kMaxIsoFiles + 1);
  if (walk.files.capacity() < room) walk.files.reserve(std::max(room, 2 * walk.files.capacity()));
  uint64_t e = 0;
  while (e < n) {
    const uint8_t record_length = uint8_t(data[size_t(e)]);
    if (record_length == 0) {
      e = (e / kBlock + 1) * kBlock;
      continue;
    }
    if (n - e < kRecordHead || n - e < record_length) return false;
    const size_t at = size_t(e);
    const size_t name_length = uint8_t(data[at + 32]);
    // The name must lie inside its own record, not run into the next one.
    if (kRecordHead + name_length > record_length) return false;
    const char* name = data.data() + at + kRecordHead;
    const bool self_or_parent = name_length == 1 && (name[0] == '\0' || name[0] == '\1');
    if (!self_or_parent) {
      // Names holding "/" or a zero byte would forge other paths.
      if (std::memchr(name, '/', name_length) || std::memchr(name, '\0', name_length)) return false;
      const char* version = static_cast<const char*>(std::memchr(name, ';', name_length));
      const size_t kept = version ? size_t(version - name) : name_length;
      std::string path;
      path.reserve(prefix.size() + kept + 1);
      path += prefix;
      for (size_t i = 0; i < kept; ++i) {
        const char c = name[i];
        path.push_back(c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c);
      }
      const uint32_t extent = U32(data, at + 2);
      const uint32_t size = U32(data, at + 10);
      if (uint8_t(data[at + 25]) & 0x02) {
        path.push_back('/');
        if (!WalkFolder(walk, extent, size, path, depth + 1)) return false;
      } else if (uint64_t(extent) * kBlock + size <= walk.reader.size) {
        walk.files.push_back(iso::File{std::move(path), uint64_t(extent) * kBlock, size});
      } else {
        walk.listing.left_out = true;
      }
      if (walk.files.size() > kMaxIsoFiles) return false;
    }
    e += record_length;
  }
  return true;
}

}  // namespace

bool Ps2FilesOf(const IsoReader& reader, std::vector<iso::File>& files, Ps2Listing* listing) {
  Ps2Listing ignored;
  std::string descriptor;
  if (!ReadIsoRange(reader, kDescriptorAt, kBlock, descriptor)) return false;
  if (descriptor[0] != '\1' || descriptor.compare(1, 5, "CD001") != 0) return false;
  Walk walk{reader, files, listing ? *listing : ignored, {}, 0};
  return WalkFolder(walk, U32(descriptor, 158), U32(descriptor, 166), "", 0);
}

bool Ps2Files(const std::filesystem::path& image, std::vector<iso::File>& files, Ps2Listing* listing) {
  std::error_code ec;
  const uint64_t size = std::filesystem::file_size(image, ec);
  if (ec) return false;
  std::ifstream stream(image, std::ios::binary);
  if (!stream) return false;
  return Ps2FilesOf(IsoReader{&stream, size}, files, listing);
}

}  // namespace addons
