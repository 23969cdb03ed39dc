// S3TC blocks (DXT1, DXT3, DXT5) of 4 x 4 texels, little-endian fields, to
// red, green, blue, alpha bytes with integer interpolation.
#pragma once
#include <cstdint>

namespace mods {

// texel[k] for texel k = 4 x row + column of the block: red in bits 0-7,
// green 8-15, blue 16-23, alpha 24-31.
struct DxtTexels {
  uint32_t texel[16];
};

void DecodeDxt1Block(const uint8_t block[8], DxtTexels& out);
void DecodeDxt3Block(const uint8_t block[16], DxtTexels& out);
void DecodeDxt5Block(const uint8_t block[16], DxtTexels& out);

}  // namespace mods
