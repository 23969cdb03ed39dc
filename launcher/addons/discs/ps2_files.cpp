#include "launcher/addons/discs/ps2_files.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <system_error>

#include <emmintrin.h>

namespace addons {
namespace {

constexpr uint64_t kBlock = 2048;
constexpr uint64_t kDescriptorAt = 0x8000;
constexpr size_t kRecordHead = 33;  // bytes before the name

uint32_t U32(const std::string& bytes, size_t at) {
  return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
         uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
}

// Checks a record's name and copies it to `out` with ASCII letters
// upper-cased, sixteen bytes at a time: `name` is readable, and `out`
// writable, up to its length rounded up to 16. Returns the length kept
// before the first ";" (the version suffix), or -1 for a name holding "/"
// or a zero byte, which would forge other paths.
ptrdiff_t CopyName(const char* name, size_t length, char* out) {
  size_t kept = length;
  for (size_t i = 0; i < length; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(name + i));
    const size_t left = length - i;
    const uint32_t inside = left >= 16 ? 0xFFFFu : (1u << left) - 1;
    const __m128i bad = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('/')), _mm_cmpeq_epi8(v, _mm_setzero_si128()));
    if (uint32_t(_mm_movemask_epi8(bad)) & inside) return -1;
    const uint32_t semicolons = uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(';')))) & inside;
    if (semicolons && kept == length) kept = i + size_t(__builtin_ctz(semicolons));
    const __m128i lower =
        _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8('a' - 1)), _mm_cmplt_epi8(v, _mm_set1_epi8('z' + 1)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_sub_epi8(v, _mm_and_si128(lower, _mm_set1_epi8(32))));
  }
  return ptrdiff_t(kept);
}

// Copies n bytes sixteen at a time (both readable and writable up to n
// rounded up to 16).
void CopyChunks(const char* from, size_t n, char* to) {
  for (size_t i = 0; i < n; i += 16) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i)));
  }
}

// Folder records and paths are padded so that whole 16-byte chunks can be
// read past their ends.
constexpr size_t kPad = 16;
// The longest folder path: eight levels of 255-byte names and "/", with
// room for one more name and padding.
constexpr size_t kMaxPath = (kMaxIsoDepth + 1) * 256 + 2 * kPad;

struct Walk {
  const IsoReader& reader;
  Ps2FileList& list;
  Ps2Listing& listing;
  std::set<uint32_t> folders_seen;  // extents already walked
  uint64_t folder_bytes = 0;
  // The path of the folder being walked, ending "/".
  char path[kMaxPath] = {};
  size_t path_size = 0;
  std::vector<std::string> data = std::vector<std::string>(kMaxIsoDepth + 1);  // records, per level
};

bool WalkFolder(Walk& walk, uint32_t block, uint32_t length, int depth) {
  if (depth > kMaxIsoDepth) return false;
  // A folder record pointing back at its own folder, its parent or another
  // folder's extent would make the walk repeat itself: each extent once.
  if (!walk.folders_seen.insert(block).second) return false;
  walk.folder_bytes += length;
  if (walk.folder_bytes > kMaxIsoFolderBytes) return false;
  std::string& data = walk.data[size_t(depth)];
  if (!ReadIsoRange(walk.reader, uint64_t(block) * kBlock, length, data)) return false;
  data.resize(size_t(length) + kPad);

  const uint64_t n = length;
  // Room for the folder's records at the least record length, so that a
  // large listing isn't moved again and again.
  std::vector<Ps2FileList::Entry>& entries = walk.list.entries;
  const size_t room = std::min(entries.size() + size_t(n / 34), kMaxIsoFiles + 1);
  if (entries.capacity() < room) entries.reserve(std::max(room, 2 * entries.capacity()));
  const size_t prefix = walk.path_size;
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
      const uint32_t extent = U32(data, at + 2);
      const uint32_t size = U32(data, at + 10);
      if (uint8_t(data[at + 25]) & 0x02) {
        const ptrdiff_t kept = CopyName(name, name_length, walk.path + prefix);
        if (kept < 0) return false;
        walk.path[prefix + size_t(kept)] = '/';
        walk.path_size = prefix + size_t(kept) + 1;
        if (!WalkFolder(walk, extent, size, depth + 1)) return false;
        walk.path_size = prefix;
      } else {
        PathText& text = walk.list.text;
        char* out = text.Reserve(prefix + name_length + kPad);
        CopyChunks(walk.path, prefix, out);  // its last chunk runs into the name's place
        const ptrdiff_t kept = CopyName(name, name_length, out + prefix);
        if (kept < 0) return false;
        if (uint64_t(extent) * kBlock + size <= walk.reader.size) {
          const size_t path_at = text.size();
          text.Commit(prefix + size_t(kept));
          entries.push_back({path_at, prefix + size_t(kept), uint64_t(extent) * kBlock, size});
        } else {
          walk.listing.left_out = true;
        }
      }
      if (entries.size() > kMaxIsoFiles) return false;
    }
    e += record_length;
  }
  return true;
}

}  // namespace

bool Ps2FilesOf(const IsoReader& reader, Ps2FileList& list, Ps2Listing* listing) {
  list.Clear();
  Ps2Listing ignored;
  std::string descriptor;
  if (!ReadIsoRange(reader, kDescriptorAt, kBlock, descriptor)) return false;
  if (descriptor[0] != '\1' || descriptor.compare(1, 5, "CD001") != 0) return false;
  Walk walk{reader, list, listing ? *listing : ignored};
  return WalkFolder(walk, U32(descriptor, 158), U32(descriptor, 166), 0);
}

bool Ps2Files(const std::filesystem::path& image, Ps2FileList& list, Ps2Listing* listing) {
  list.Clear();
  // The size from the open image itself: no second look-up of the path.
  std::ifstream stream(image, std::ios::binary | std::ios::ate);
  if (!stream) return false;
  const std::streamoff size = stream.tellg();
  if (size < 0) return false;
  return Ps2FilesOf(IsoReader{&stream, uint64_t(size)}, list, listing);
}

// The record forms: the list's files appended, also those of a walk that
// failed part of the way.
bool Ps2FilesOf(const IsoReader& reader, std::vector<iso::File>& files, Ps2Listing* listing) {
  Ps2FileList list;
  const bool ok = Ps2FilesOf(reader, list, listing);
  list.AppendTo(files);
  return ok;
}

bool Ps2Files(const std::filesystem::path& image, std::vector<iso::File>& files, Ps2Listing* listing) {
  Ps2FileList list;
  const bool ok = Ps2Files(image, list, listing);
  list.AppendTo(files);
  return ok;
}

}  // namespace addons
