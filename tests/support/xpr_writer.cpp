/*
 * Builds an XPR2 file in memory: WriteXpr sizes the buffer from the shape's unit counts, fills in
 * the header words high byte first, then copies each unit to its linear or tiled place and
 * reorders its bytes there. XprTiledUnitOffset gives the tiled place, and XprTiledReach scans the
 * same formula for the farthest byte. Nothing is kept between calls.
 */
#include "tests/support/xpr_writer.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace testkit {

namespace {

void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

int Log2(uint32_t v) {
  int b = 0;
  while ((1u << (b + 1)) <= v) ++b;
  return b;
}

// Endian 1 swaps the bytes of each pair, 2 reverses each group of four. Both undo themselves when
// applied twice.
void ApplyByteOrder(uint8_t* unit, uint32_t size, uint32_t endian) {
  for (uint32_t i = 0; i + 1 < size && endian == 1; i += 2) std::swap(unit[i], unit[i + 1]);
  for (uint32_t i = 0; i + 3 < size && endian == 2; i += 4) {
    std::swap(unit[i], unit[i + 3]);
    std::swap(unit[i + 1], unit[i + 2]);
  }
}

}  // namespace

uint32_t XprUnitBytes(uint32_t format) { return format == 6 ? 4 : format == 18 ? 8 : 16; }
uint32_t XprUnitsPerRow(const XprShape& s) { return s.format == 6 ? s.width : (s.width + 3) / 4; }
uint32_t XprRows(const XprShape& s) { return s.format == 6 ? s.height : (s.height + 3) / 4; }

// Example with 4-byte units, 40 per row: unit (33, 0) lies in the second 32-unit tile, so macro is
// 512 and micro 4; w is 516 and the offset 4096 + 4 = 4100.
uint64_t XprTiledUnitOffset(uint32_t x, uint32_t y, uint32_t units_per_row, uint32_t unit_bytes) {
  const uint64_t b = Log2(unit_bytes);
  const uint64_t p = (uint64_t{units_per_row} + 31) >> 5;
  const uint64_t macro = (((y >> 5) * p) + (x >> 5)) << (b + 7);
  const uint64_t micro = uint64_t((x & 7) | ((y & 6) << 2)) << b;
  const uint64_t w = macro + ((micro & ~uint64_t{15}) << 1) + (micro & 15) + (uint64_t{y & 8} << (b + 3)) +
                     (uint64_t{y & 1} << 4);
  const uint64_t offset = ((w & ~uint64_t{0x1FF}) << 3) + ((w & 0x1C0) << 2) + (w & 0x3F) +
                          (uint64_t{y & 16} << 7) + (((((y & 8) >> 2) + (x >> 3)) & 3) << 6);
  return offset & ~uint64_t{unit_bytes - 1};
}

// An 8 x 8 texture of format 6 reaches 832 bytes, although its texels fill only 256.
uint64_t XprTiledReach(const XprShape& s) {
  const uint32_t unit = XprUnitBytes(s.format);
  uint64_t reach = 0;
  for (uint32_t y = 0; y < XprRows(s); ++y) {
    for (uint32_t x = 0; x < XprUnitsPerRow(s); ++x) {
      reach = std::max(reach, XprTiledUnitOffset(x, y, XprUnitsPerRow(s), unit) + unit);
    }
  }
  return reach;
}

std::vector<uint8_t> WriteXpr(const XprShape& s, const std::vector<uint8_t>& units) {
  const uint32_t unit = XprUnitBytes(s.format), per_row = XprUnitsPerRow(s), rows = XprRows(s);
  // Tiled data is rounded up to whole tiles both ways: 40 x 33 texels of format 6 take 2 x 2 tiles
  // of 4096 bytes, 16384 in all.
  const uint64_t data_bytes = s.tiled ? uint64_t{(per_row + 31) / 32} * ((rows + 31) / 32) * 1024 * unit
                                      : uint64_t{per_row} * rows * unit;
  // The last fetch word ends at byte 96, which is 12 + 84, so a smaller header_length is written
  // as given but can't pull the texels over it.
  const size_t data_at = 12 + size_t{std::max<uint32_t>(s.header_length, 84)};
  std::vector<uint8_t> file(data_at + data_bytes);
  std::memcpy(file.data(), s.magic.data(), std::min<size_t>(4, s.magic.size()));
  Put32(file, 4, s.header_length);
  Put32(file, 8, static_cast<uint32_t>(data_bytes));
  Put32(file, 12, 1);
  std::memcpy(&file[16], "TX2D", 4);
  Put32(file, 20, 0x20);
  Put32(file, 24, 0x34);
  Put32(file, 28, 0x18);
  std::memcpy(&file[36], "strName", 7);
  Put32(file, 44, 3);
  Put32(file, 48, 1);
  Put32(file, 64, 0xFFFF0000);
  Put32(file, 68, 0xFFFF0000);
  // Fetch words: 0 type 2, the pitch in 32s, bit 31 tiled; 1 format and
  // byte order; 2 the sizes; 3 the swizzle; 5 a 2D texture.
  Put32(file, 72, 2u | (((per_row * (s.format == 6 ? 1 : 4) + 31) / 32) << 22) | (s.tiled ? 0x80000000u : 0));
  Put32(file, 76, (s.format & 63) | ((s.endian & 3) << 6));
  Put32(file, 80, ((s.width - 1) & 0x1FFF) | (((s.height - 1) & 0x1FFF) << 13));
  Put32(file, 84, (s.swizzle & 0xFFF) << 1);
  Put32(file, 92, 0x200);
  for (uint32_t y = 0; y < rows; ++y) {
    for (uint32_t x = 0; x < per_row; ++x) {
      const size_t from = (size_t{y} * per_row + x) * unit;
      // Units missing from a short input stay zero, as the buffer starts zeroed.
      if (from + unit > units.size()) continue;
      const uint64_t to = s.tiled ? XprTiledUnitOffset(x, y, per_row, unit) : from;
      uint8_t* dst = &file[data_at + to];
      std::memcpy(dst, &units[from], unit);
      ApplyByteOrder(dst, unit, s.endian);
    }
  }
  return file;
}

}  // namespace testkit
