/*
 * Walks the container's chunks once to find the directory, the data and the optional compression
 * table, then takes the entries from 204 to 323 in turn. Each is cut out of the data, unpacked if
 * it is type 5, and turned into a record of one byte per pixel followed by the palette. The
 * records gather in a map first, because the output states their count ahead of them and logos of
 * another size drop out on the way.
 */
#include "launcher/addons/ps2_logos/terf_logos.h"

#include <algorithm>
#include <map>

#include "launcher/addons/archive/addons_error.h"
#include "launcher/addons/archive/byte_routines.h"
#include "launcher/addons/ps2_logos/pixel_stream.h"
#include "launcher/addons/ps2_logos/type5_decoder.h"

namespace addons {
namespace {

constexpr uint64_t kType5 = 5;

[[noreturn]] void NotLogos() { Fail("the logos aren't what was expected"); }

struct Chunks {
  std::map<std::string, uint64_t> at;  // tag -> offset of its last chunk
};

Chunks ScanChunks(std::string_view data, uint64_t first) {
  Chunks chunks;
  // Testing at against the size first keeps the subtraction from wrapping when a chunk's size
  // leads past the end.
  for (uint64_t at = first; at <= data.size() && data.size() - at >= 8;) {
    const std::string tag(data.substr(size_t(at), 4));
    const uint64_t size = ReadNumber(data, at + 4, 4);
    chunks.at[tag] = at;
    // A zero size would hold the walk on this chunk for ever. DATA ends it too, so a directory
    // placed after DATA isn't found.
    if (size == 0 || tag == "DATA") break;
    at += size;
  }
  return chunks;
}

// The 16448-byte record of one entry, or empty for a logo of another size.
std::string LogoRecord(std::string_view entry) {
  if (ReadNumber(entry, 40, 2) != 128 || ReadNumber(entry, 42, 2) != 128) return {};
  const uint64_t count = ReadNumber(entry, 48, 4);
  const uint64_t offset = ReadNumber(entry, 52, 4);
  // The offset is tested first so that the subtraction can't wrap.
  if (offset > entry.size() || count > entry.size() - offset) Fail("it is damaged");
  const std::string packed = DecodePixelStream(entry.substr(size_t(offset), size_t(count)));
  std::string record(kLogoIndexes, '\0');
  for (size_t i = 0; i < kPackedPixels; ++i) {
    // The low half comes first: 0xA3 gives index 3, then 10.
    record[2 * i] = char(uint8_t(packed[i]) & 0x0F);
    record[2 * i + 1] = char(uint8_t(packed[i]) >> 4);
  }
  const uint64_t palette_head = ReadNumber(entry, 28, 4);
  const uint64_t palette = ReadNumber(entry, palette_head + 8, 4);
  for (uint64_t k = 0; k < 16; ++k) {
    const uint64_t colour = palette + 4 * k;
    // The sum is 64-bit, so a palette offset near 2^32 fails here instead of wrapping to a small
    // one.
    if (entry.size() < colour + 4) Fail("it is damaged");
    record.append(entry.substr(size_t(colour), 3));
    // An alpha of 0x40 becomes 128; 0x80 would become 256 and is held at 255.
    record.push_back(char(std::min(2 * unsigned(uint8_t(entry[size_t(colour + 3)])), 255u)));
  }
  return record;
}

void PutU32(std::string& out, uint64_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(char((value >> (8 * i)) & 0xFF));
}

}  // namespace

std::string ReadTerfLogos(std::string_view data) {
  if (data.size() < 4 || data.substr(0, 4) != "TERF") NotLogos();
  const uint64_t first = ReadNumber(data, 4, 4);
  const uint64_t entry_count = ReadNumber(data, 14, 2);
  const Chunks chunks = ScanChunks(data, first);
  const auto dir = chunks.at.find("DIR1");
  const auto blob = chunks.at.find("DATA");
  if (dir == chunks.at.end() || blob == chunks.at.end()) NotLogos();
  const auto comp = chunks.at.find("COMP");

  std::map<uint32_t, std::string> records;
  // With 204 entries or fewer the loop doesn't run, and the result is "LOGO" and a zero count.
  const uint64_t end = std::min<uint64_t>(entry_count, kLogoEntryEnd);
  for (uint64_t i = kFirstLogoEntry; i < end; ++i) {
    const uint64_t offset = ReadNumber(data, dir->second + 8 + 8 * i, 4);
    const uint64_t stored = ReadNumber(data, dir->second + 12 + 8 * i, 4);
    // Offsets count from the DATA chunk's tag, not from the bytes after its header.
    const uint64_t start = blob->second + offset;
    if (start > data.size() || stored > data.size() - start) Fail("it is damaged");
    std::string_view bytes = data.substr(size_t(start), size_t(stored));
    // Declared outside the if because bytes points into it until the record is made.
    std::string unpacked;
    if (comp != chunks.at.end() && ReadNumber(data, comp->second + 8 + 8 * i, 4) == kType5) {
      unpacked = DecodeType5(bytes, ReadNumber(data, comp->second + 12 + 8 * i, 4));
      bytes = unpacked;
    }
    std::string record = LogoRecord(bytes);
    if (!record.empty()) records[uint32_t(i)] = std::move(record);
  }

  std::string out = "LOGO";
  PutU32(out, records.size());
  out.reserve(8 + records.size() * (4 + kLogoRecordSize));
  for (const auto& [id, record] : records) {
    PutU32(out, id);
    out += record;
  }
  return out;
}

}  // namespace addons
