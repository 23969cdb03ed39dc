// S3TC blocks (DXT1, DXT3, DXT5) of 4 x 4 texels, little-endian fields, to
// red, green, blue, alpha bytes with integer interpolation. Inline: the
// decoder runs them once for every block of a texture.
#pragma once
#include <cstdint>

namespace mods {

// texel[k] for texel k = 4 x row + column of the block: red in bits 0-7,
// green 8-15, blue 16-23, alpha 24-31.
struct DxtTexels {
  uint32_t texel[16];
};

namespace dxt_detail {

inline uint32_t LoadLE16(const uint8_t* p) { return p[0] | (p[1] << 8); }
inline uint32_t LoadLE32(const uint8_t* p) { return LoadLE16(p) | (LoadLE16(p + 2) << 16); }

struct Colour {
  uint32_t r, g, b;
};

inline Colour Expand565(uint32_t c) {
  return {((c >> 11) & 31) * 255 / 31, ((c >> 5) & 63) * 255 / 63, (c & 31) * 255 / 31};
}

inline uint32_t Pack(uint32_t r, uint32_t g, uint32_t b, uint32_t a) { return r | g << 8 | b << 16 | a << 24; }

// The colour half of a block (8 bytes): the four colours and the 2-bit
// indices. Only DXT1 has the three-colour mode (c0 <= c1) with a
// transparent fourth colour.
inline void DecodeColours(const uint8_t* part, bool dxt1, DxtTexels& out) {
  const uint32_t c0 = LoadLE16(part), c1 = LoadLE16(part + 2);
  const Colour e0 = Expand565(c0), e1 = Expand565(c1);
  uint32_t palette[4];
  palette[0] = Pack(e0.r, e0.g, e0.b, 255);
  palette[1] = Pack(e1.r, e1.g, e1.b, 255);
  if (dxt1 && c0 <= c1) {
    palette[2] = Pack((e0.r + e1.r) / 2, (e0.g + e1.g) / 2, (e0.b + e1.b) / 2, 255);
    palette[3] = 0;
  } else {
    palette[2] = Pack((2 * e0.r + e1.r) / 3, (2 * e0.g + e1.g) / 3, (2 * e0.b + e1.b) / 3, 255);
    palette[3] = Pack((e0.r + 2 * e1.r) / 3, (e0.g + 2 * e1.g) / 3, (e0.b + 2 * e1.b) / 3, 255);
  }
  const uint32_t indices = LoadLE32(part + 4);
  for (int k = 0; k < 16; ++k) out.texel[k] = palette[(indices >> (2 * k)) & 3];
}

}  // namespace dxt_detail

inline void DecodeDxt1Block(const uint8_t block[8], DxtTexels& out) { dxt_detail::DecodeColours(block, true, out); }

inline void DecodeDxt3Block(const uint8_t block[16], DxtTexels& out) {
  dxt_detail::DecodeColours(block + 8, false, out);
  for (int k = 0; k < 16; ++k) {
    const uint32_t nibble = (block[k / 2] >> (4 * (k & 1))) & 15;
    out.texel[k] = (out.texel[k] & 0x00FFFFFFu) | (nibble * 17) << 24;
  }
}

inline void DecodeDxt5Block(const uint8_t block[16], DxtTexels& out) {
  dxt_detail::DecodeColours(block + 8, false, out);
  const uint32_t a0 = block[0], a1 = block[1];
  uint8_t alpha[8] = {uint8_t(a0), uint8_t(a1)};
  if (a0 > a1) {
    for (uint32_t i = 1; i <= 6; ++i) alpha[i + 1] = uint8_t(((7 - i) * a0 + i * a1) / 7);
  } else {
    for (uint32_t i = 1; i <= 4; ++i) alpha[i + 1] = uint8_t(((5 - i) * a0 + i * a1) / 5);
    alpha[6] = 0;
    alpha[7] = 255;
  }
  uint64_t bits = 0;
  for (int i = 0; i < 6; ++i) bits |= uint64_t{block[2 + i]} << (8 * i);
  for (int k = 0; k < 16; ++k) {
    out.texel[k] = (out.texel[k] & 0x00FFFFFFu) | uint32_t{alpha[(bits >> (3 * k)) & 7]} << 24;
  }
}

}  // namespace mods
