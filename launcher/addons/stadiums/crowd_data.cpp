/*
 * Converts one chunk and splices the result back between the untouched bytes around it.
 * ConvertCrowd takes the chunk's place from ScanChunks, has OldBody rebuild the records into a
 * separate string, then writes a new head, that body and zero padding. The input is never
 * modified, and a failure leaves through Fail before any output is returned.
 */
#include "launcher/addons/stadiums/crowd_data.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <string_view>

#include "launcher/addons/archive/addons_error.h"
#include "launcher/addons/archive/byte_routines.h"

namespace addons {
namespace {

constexpr uint64_t kFileHead = 16;
constexpr uint64_t kChunkHead = 16;
constexpr uint32_t kOldVersion = 0x30000;
constexpr uint32_t kNewVersion = 0x40000;
constexpr uint64_t kRecordHead = 64;
constexpr uint64_t kNewItem = 60;

struct Chunk {
  uint64_t offset = 0;
  uint32_t version = 0;
  uint64_t size = 0;
};

[[noreturn]] void UnknownData() { Fail("unknown crowd data"); }

// The last chunk of each tag, scanning until fewer than 16 bytes remain or
// after a chunk whose size is below 16.
std::map<std::string, Chunk> ScanChunks(std::string_view bytes) {
  std::map<std::string, Chunk> chunks;
  uint64_t at = kFileHead;
  // The first test keeps the unsigned subtraction from wrapping when a chunk's size has carried
  // `at` past the end.
  while (at <= bytes.size() && bytes.size() - at >= kChunkHead) {
    const Chunk chunk{at, ReadBigEndian(bytes, at + 4), ReadBigEndian(bytes, at + 8)};
    chunks[std::string(bytes.substr(size_t(at), 4))] = chunk;
    // A size of 0 would read the same chunk forever; the chunk itself is already stored by then.
    if (chunk.size < kChunkHead) break;
    at += chunk.size;
  }
  return chunks;
}

uint32_t SingleBits(uint32_t w) {
  const float single = float(w);  // the nearest single
  uint32_t bits = 0;
  std::memcpy(&bits, &single, sizeof bits);
  return bits;
}

// The body of a version-0x30000 chunk from the version-0x40000 chunk `k`.
std::string OldBody(std::string_view k) {
  std::string body;
  // `k` still begins with its 16-byte chunk head, so the count is at 16 and the first record at
  // 20.
  const uint32_t records = ReadBigEndian(k, 16);
  AppendBigEndian(body, records);
  uint64_t p = 20;
  for (uint32_t r = 0; r < records; ++r) {
    // The item count is the last word of the 64-byte head, so reading it also proves that the
    // whole head is there to copy.
    const uint32_t items = ReadBigEndian(k, p + 60);
    body.append(k.substr(size_t(p), size_t(kRecordHead)));
    p += kRecordHead;
    for (uint32_t j = 0; j < items; ++j) {
      const uint32_t w = ReadBigEndian(k, p);
      AppendBigEndian(body, w);
      AppendBigEndian(body, SingleBits(w));
      // The read above proves that 4 bytes remain, so this can't wrap; substr alone would quietly
      // copy a short item.
      if (k.size() - p < kNewItem) UnknownData();
      body.append(k.substr(size_t(p + 4), size_t(kNewItem - 4)));
      AppendBigEndian(body, 0);
      AppendBigEndian(body, j);
      p += kNewItem;
    }
    if (ReadBigEndian(k, p) != 0) UnknownData();
    AppendBigEndian(body, 0);
    p += 4;
  }
  if (k.find_first_not_of('\0', size_t(p)) != std::string_view::npos) UnknownData();
  return body;
}

}  // namespace

std::string ConvertCrowd(const std::string& bytes) {
  const std::map<std::string, Chunk> chunks = ScanChunks(bytes);
  const auto crowd = chunks.find("CRWD");
  if (crowd == chunks.end() || crowd->second.version == kOldVersion) return bytes;
  if (crowd->second.version != kNewVersion) Fail("unknown crowd version");
  const Chunk& chunk = crowd->second;
  if (chunk.size > bytes.size() - chunk.offset) Fail("it is damaged");

  const std::string_view k = std::string_view(bytes).substr(size_t(chunk.offset), size_t(chunk.size));
  const std::string body = OldBody(k);
  // Adds the 16-byte head and rounds up to 16: a body of 216 gives 247, masked to 240, of which 8
  // are padding.
  const uint64_t size = (uint64_t(body.size()) + 31) & ~uint64_t(15);
  if (size > UINT32_MAX) UnknownData();  // the size field can't hold it
  std::string out = bytes.substr(0, size_t(chunk.offset));
  out.append(k.substr(0, 4));
  AppendBigEndian(out, kOldVersion);
  AppendBigEndian(out, uint32_t(size));
  AppendBigEndian(out, uint32_t(kChunkHead));
  out += body;
  out.append(size_t(size - kChunkHead - body.size()), '\0');
  out.append(bytes, size_t(chunk.offset + chunk.size), std::string::npos);
  return out;
}

}  // namespace addons
