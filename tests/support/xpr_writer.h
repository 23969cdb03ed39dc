// XPR2 picture files for tests, written from the console's layout on their
// own: the header fields, formats 6 (32-bit colour) and 18-20 (DXT1/3/5),
// linear or tiled texels (the console's 2D tiling, written out here as a
// formula), every byte order and any swizzle word.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace testkit {

struct XprShape {
  uint32_t format = 6;        // 6, 18, 19 or 20 (any other value is written as it is)
  uint32_t width = 512;       // texels
  uint32_t height = 512;
  bool tiled = false;
  uint32_t endian = 2;        // 0-3; the writer applies it to every unit
  uint32_t swizzle = 0x688;   // fetch word 3 bits 1-12 (0x688: red, green, blue, alpha)
  uint32_t header_length = 84;  // texels at 12 + header_length (at least 84)
  std::string magic = "XPR2";
};

// Bytes of one unit: a 4-byte texel of format 6, an 8- or 16-byte block of DXT.
uint32_t XprUnitBytes(uint32_t format);
uint32_t XprUnitsPerRow(const XprShape& shape);
uint32_t XprRows(const XprShape& shape);

// Byte offset of unit (x, y) in a tiled texture `units_per_row` units wide.
uint64_t XprTiledUnitOffset(uint32_t x, uint32_t y, uint32_t units_per_row, uint32_t unit_bytes);

// The texel bytes a tiled texture reaches: the end of its farthest unit.
uint64_t XprTiledReach(const XprShape& shape);

// The whole file. units: the units in row order, rows of units from the top,
// each as the GPU reads it after the byte order is undone (a texel's x, y,
// z, w bytes; a block's little-endian S3TC bytes). The texel data holds the
// linear size, or for tiled textures every whole 32 x 32-unit tile.
std::vector<uint8_t> WriteXpr(const XprShape& shape, const std::vector<uint8_t>& units);

}  // namespace testkit
