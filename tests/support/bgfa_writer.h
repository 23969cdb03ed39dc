// Writes game archives ("BGFA1.05") for tests, independently of the
// launcher's own builder: entries by name or by an explicit key, any widths
// of 0 to 8 bytes, a shift, a name field, the reserved bytes, payloads stored
// or as zlib streams at laid-out or chosen offsets, nested archives (an
// archive as another's payload) and switches that damage the result.
#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace testkit {

// The game's key of a name: FNV-1a 64 of the upper-cased name, least
// significant byte first.
std::string BgfaKey(std::string_view name);

// A zlib stream of `bytes` (zlib's compress2 at `level`).
std::string ZlibStream(const std::string& bytes, int level = 9);

struct BgfaEntry {
  std::string name;          // written into the name field, cut to its length
  std::string key;           // 8 bytes; empty: BgfaKey(name)
  uint64_t tag_index = 0;    // index into the plan's tags
  uint8_t flags = 0x10;      // bit 0 is added for zlib payloads
  std::string payload;       // the content, unpacked
  bool zlib = false;         // stored as a zlib stream of the payload
  std::optional<uint64_t> offset;       // byte offset (a multiple of 2^shift)
  std::optional<uint64_t> stored_size;  // recorded; default: bytes stored
  std::optional<uint64_t> extra_size;   // recorded; default: unpacked - stored
  uint32_t repeat = 1;       // records written for it, all naming one payload
};

enum class BgfaDamage {
  kNone,
  kMagic,           // "BGFA1.06"
  kEntryCount,      // entry count 2,000,001 in the header
  kTagCount,        // tag count 1001 in the header
  kShift,           // shift 21 in the header
  kKeyWidth,        // key width 9 in the header
  kTagIndexWidth,   // tag-index width 5 in the header
  kOffsetWidth,     // offset width 9 in the header
  kStoredWidth,     // stored-size width 9 in the header
  kExtraWidth,      // extra-size width 9 in the header
  kNameLength,      // name field length 257 in the header
  kTagIndex,        // the first record's tag index equals the tag count
  kTablePastEnd,    // the table length runs one byte past the end of the file
  kPayloadPastEnd,  // the first entry's stored size runs one byte past the end
  kCutShort,        // the archive is cut to `cut_to` bytes
};

struct BgfaPlan {
  std::vector<std::string> tags = {"TEXT"};  // 4 bytes each
  std::vector<BgfaEntry> entries;
  uint8_t tag_index_width = 1;
  uint8_t offset_width = 4;
  uint8_t stored_width = 4;
  uint8_t extra_width = 4;
  uint8_t shift = 0;
  uint32_t name_length = 32;
  uint8_t sorted = 0;  // written as it is; entries are not reordered
  uint8_t byte39 = 0;
  std::array<uint8_t, 16> reserved{};  // bytes 48..63
  uint64_t table_offset = 64;
  uint64_t table_slack = 0;  // table length beyond what the table needs
  BgfaDamage damage = BgfaDamage::kNone;
  uint64_t cut_to = 0;
};

// Where the writer put things.
struct BgfaLayout {
  uint64_t table_length = 0;
  std::vector<uint64_t> offsets;  // byte offset of each entry's payload
  uint64_t size = 0;              // of the whole archive
};

std::string BgfaArchive(const BgfaPlan& plan, BgfaLayout* layout = nullptr);

// Writes the archive; bytes between pieces stay unwritten (a sparse file),
// so payloads may sit far beyond 4 GiB.
void WriteBgfaFile(const std::filesystem::path& file, const BgfaPlan& plan,
                   BgfaLayout* layout = nullptr);

}  // namespace testkit
