// S3TC blocks (DXT1, DXT3, DXT5) of 4 x 4 texels, little-endian fields, to
// red, green, blue, alpha bytes with integer interpolation.
#pragma once
#include <cstdint>

namespace mods {

// texels[k] for texel k = 4 x row + column of the block.
struct DxtTexels {
  uint8_t rgba[16][4];
};

void DecodeDxt1Block(const uint8_t block[8], DxtTexels& out);
void DecodeDxt3Block(const uint8_t block[16], DxtTexels& out);
void DecodeDxt5Block(const uint8_t block[16], DxtTexels& out);

}  // namespace mods
