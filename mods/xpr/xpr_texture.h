// The texture an XPR2 file describes: where its texels begin and the fields
// of its GPU fetch constant that say how they are laid out.
#pragma once
#include <cstddef>
#include <cstdint>

namespace mods {

enum XprFormat : uint32_t { kXprColour32 = 6, kXprDxt1 = 18, kXprDxt3 = 19, kXprDxt5 = 20 };

struct XprTexture {
  uint64_t data_offset = 0;  // 12 + header length, from the start of the file
  bool tiled = false;
  uint32_t format = 0;       // one of XprFormat
  uint32_t endian = 0;       // 0 none, 1 16-bit swap, 2 32-bit swap, 3 as 0
  uint32_t swizzle = 0;      // four 3-bit selectors: red, green, blue, alpha
  uint32_t width = 0;
  uint32_t height = 0;
  // Units: texels (4 bytes) of format 6, 4 x 4 blocks (8 or 16 bytes) of DXT.
  uint32_t unit_bytes = 0;
  uint32_t units_per_row = 0;
  uint32_t rows = 0;
};

// Reads the header of the file's first texture. False when the file is
// shorter than the header, has another magic or another texture format, or
// holds fewer texel bytes than rows x units per row x unit size.
bool ReadXprTexture(const uint8_t* file, size_t size, XprTexture& out);

}  // namespace mods
