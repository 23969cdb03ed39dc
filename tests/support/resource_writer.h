// Writes resource files ("RSF\0", a 16-byte head, then chunks of a 4-byte
// tag, u32 version, u32 size with the 16-byte head included, u32 16 and
// the body; big-endian) for tests, among them crowd chunks ("CRWD") of both
// layouts: version 0x40000 (items of 60 bytes) and 0x30000 (items of 72).
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace testkit {

struct RsfChunk {
  std::string tag;
  uint32_t version = 0;
  std::string body;
  std::optional<uint32_t> size;  // recorded; default 16 + body
};

std::string RsfFile(const std::vector<RsfChunk>& chunks);

// A crowd record: its 64-byte head (the item count goes into its last four
// bytes) and its items, each a word W and 56 further bytes.
struct CrowdItem {
  uint32_t word = 0;
  std::string rest = std::string(56, '\0');
};
struct CrowdRecord {
  std::string head = std::string(60, '\0');  // the first 60 bytes
  std::vector<CrowdItem> items;
  uint32_t terminator = 0;
};

// The body of a crowd chunk: the record count, then the records in the
// layout of `version` (0x40000 or 0x30000), then `padding` zero bytes.
std::string CrowdBody(const std::vector<CrowdRecord>& records, uint32_t version,
                      size_t padding = 0);

}  // namespace testkit
