// Game A's archives, magic "BGFA1.05": a 64-byte header, a table (the tag
// list, then one record per entry) and the payloads. Entries may hold whole
// archives of the same format (nested libraries). Header fields (little-endian):
//   0 magic, 8 u32 entry count + 1 (unread), 12 u32 entry count,
//   16 u64 table offset, 24 u64 table length, 32 sorted flag,
//   33..37 widths of tag index, key (8), offset, stored size, extra size,
//   38 offset shift, 39 reserved, 40 u32 tag count, 44 u32 name field length,
//   48..63 reserved.
// A record is flags (1), tag index, key (8), offset >> shift, stored size,
// extra size and the zero-padded name, each in its header width.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "launcher/addons/archive/archive_source.h"

namespace addons {

constexpr size_t kHeaderSize = 64;
constexpr char kArchiveMagic[] = "BGFA1.05";

// Limits a header must keep.
constexpr uint32_t kMaxEntries = 2000000;
constexpr uint32_t kMaxTags = 1000;
constexpr uint8_t kMaxShift = 20;
constexpr uint8_t kKeyWidth = 8;
constexpr uint8_t kMaxTagIndexWidth = 4;
constexpr uint8_t kMaxNumberWidth = 8;
constexpr uint32_t kMaxNameLength = 256;

// Header offsets.
constexpr size_t kSortedFlagAt = 32;
constexpr size_t kWidthsAt = 33;  // tag index, key, offset, stored, extra, shift

// Flags bit 0: the payload is a zlib stream of stored + extra bytes.
constexpr uint8_t kCompressedFlag = 0x01;

struct Entry {
  uint8_t flags = 0;
  std::string tag;      // 4 bytes
  std::string key;      // 8 bytes
  uint64_t offset = 0;  // byte offset in the archive, already shifted
  uint64_t stored_size = 0;
  uint64_t extra_size = 0;
  std::string name;  // cut at the first zero byte
};

class Archive {
 public:
  // Parses the header and the table; fails through Fail, leaving nothing
  // (running out of memory fails as "it couldn't be read").
  explicit Archive(Source source);

  // The archive held in [offset, offset + size) of this one, read through a
  // window over the same file or string. Fails "a part past the end (S bytes
  // at O of L)" when the range is not inside this archive's Source.
  Archive Part(uint64_t offset, uint64_t size) const;

  Source source;
  std::string header;  // the 64 bytes as read
  // Header bytes 33..38: tag-index, key, offset, stored-size and extra-size
  // widths, then the offset shift.
  std::array<uint8_t, 6> widths{};
  uint32_t name_length = 0;
  std::vector<std::string> tags;
  std::vector<Entry> entries;
  std::map<std::string, size_t> keys;  // key -> first entry with it

  uint8_t tag_index_width() const { return widths[0]; }
  uint8_t offset_width() const { return widths[2]; }
  uint8_t stored_width() const { return widths[3]; }
  uint8_t extra_width() const { return widths[4]; }
  uint8_t shift() const { return widths[5]; }
  uint8_t sorted() const { return uint8_t(header[kSortedFlagAt]); }

 private:
  void Parse();
};

// The key of a name: 64-bit FNV-1a of its ASCII-upper-cased bytes, least
// significant byte first. Lookups are therefore blind to letter case.
std::string KeyOf(std::string_view name);

// The first entry with the key of `name`, or null.
const Entry* FindEntry(const Archive& archive, std::string_view name);

// The entry's payload, unpacked when flags bit 0 is set. Fails "it is
// damaged" for an unpacked size above 2^31, and "a file couldn't be unpacked
// (STATUS, PRODUCED of N bytes)" when the zlib stream doesn't give exactly
// stored + extra bytes.
std::string UnpackEntry(const Archive& archive, const Entry& entry);

}  // namespace addons
