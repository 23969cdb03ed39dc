// DecodeXprPicture: every unit (texel or 4 x 4 block) of the texture is
// found, linear or tiled, read only when it lies wholly inside the file (a
// tiled texture whose sizes aren't whole tiles reaches past rows x units x
// size, and a file may end before that), its byte order undone, and its
// components x, y, z, w handed out through the fetch constant's swizzle the
// way the GPU reads them. Units outside the file stay zero.
#include <cstring>
#include <utility>

#include "gpu/shaders/texture_addressing.h"
#include "mods/xpr/dxt_block.h"
#include "mods/xpr/xpr_picture.h"
#include "mods/xpr/xpr_texture.h"

namespace mods {

namespace {

// Bytes of unit (x, y) from the start of the texel data.
class UnitOffsets {
 public:
  explicit UnitOffsets(const XprTexture& t) : t_(t) {
    if (!t.tiled) return;
    // The order of units inside one 32 x 32 tile, and where tiles begin,
    // both from the renderer's tiled addressing.
    for (uint32_t y = 0; y < 32; ++y) {
      for (uint32_t x = 0; x < 32; ++x) in_tile_[y * 32 + x] = Tiled2DOffset(x, y, 32, t.unit_bytes);
    }
  }

  // Called for x = 0, 1, ... along row y.
  uint64_t Offset(uint32_t x, uint32_t y) {
    if (!t_.tiled) return (uint64_t{y} * t_.units_per_row + x) * t_.unit_bytes;
    if ((x & 31) == 0) {
      tile_base_ = Tiled2DOffset(x, y & ~31u, t_.units_per_row, t_.unit_bytes) - in_tile_[0];
    }
    return (tile_base_ + in_tile_[(y & 31) * 32 + (x & 31)]) & ~uint64_t{t_.unit_bytes - 1};
  }

 private:
  const XprTexture& t_;
  uint64_t in_tile_[1024] = {};
  uint64_t tile_base_ = 0;
};

void UndoByteOrder(uint8_t* unit, uint32_t size, uint32_t endian) {
  if (endian == 1) {
    for (uint32_t i = 0; i + 1 < size; i += 2) std::swap(unit[i], unit[i + 1]);
  } else if (endian == 2) {
    for (uint32_t i = 0; i + 3 < size; i += 4) {
      std::swap(unit[i], unit[i + 3]);
      std::swap(unit[i + 1], unit[i + 2]);
    }
  }
}

// Where red, green, blue and alpha come from: components 0-3, 4 zero, 5 one.
struct Swizzle {
  uint8_t pick[4];
  explicit Swizzle(uint32_t selectors) {
    for (int c = 0; c < 4; ++c) {
      const uint32_t s = (selectors >> (3 * c)) & 7;
      pick[c] = s <= 3 ? uint8_t(s) : s == 5 ? 5 : 4;
    }
  }
  void Apply(const uint8_t xyzw[4], uint8_t* rgba) const {
    const uint8_t v[6] = {xyzw[0], xyzw[1], xyzw[2], xyzw[3], 0, 255};
    rgba[0] = v[pick[0]];
    rgba[1] = v[pick[1]];
    rgba[2] = v[pick[2]];
    rgba[3] = v[pick[3]];
  }
};

void DecodeUnit(const XprTexture& t, const Swizzle& swizzle, const uint8_t* unit, uint32_t x,
                uint32_t y, uint8_t* texels) {
  const size_t row_bytes = size_t{t.width} * 4;
  if (t.format == kXprColour32) {
    swizzle.Apply(unit, texels + y * row_bytes + size_t{x} * 4);
    return;
  }
  DxtTexels block;
  if (t.format == kXprDxt1) {
    DecodeDxt1Block(unit, block);
  } else if (t.format == kXprDxt3) {
    DecodeDxt3Block(unit, block);
  } else {
    DecodeDxt5Block(unit, block);
  }
  // Blocks on the right and bottom edges write only their texels inside.
  for (uint32_t r = 0; r < 4 && 4 * y + r < t.height; ++r) {
    uint8_t* row = texels + (size_t{4} * y + r) * row_bytes;
    for (uint32_t c = 0; c < 4 && 4 * x + c < t.width; ++c) {
      swizzle.Apply(block.rgba[4 * r + c], row + (size_t{4} * x + c) * 4);
    }
  }
}

std::vector<uint8_t> ScaleToPicture(const std::vector<uint8_t>& texels, uint32_t width,
                                    uint32_t height) {
  std::vector<uint8_t> picture(kPictureBytes);
  for (uint32_t i = 0; i < kPictureSide; ++i) {
    const size_t from_row = size_t{height} * i / kPictureSide;
    for (uint32_t j = 0; j < kPictureSide; ++j) {
      const size_t from_column = size_t{width} * j / kPictureSide;
      std::memcpy(&picture[(size_t{i} * kPictureSide + j) * 4],
                  &texels[(from_row * width + from_column) * 4], 4);
    }
  }
  return picture;
}

}  // namespace

std::vector<uint8_t> DecodeXprPicture(const std::vector<uint8_t>& file) {
  XprTexture t;
  if (!ReadXprTexture(file.data(), file.size(), t)) return {};
  std::vector<uint8_t> texels(size_t{t.width} * t.height * 4);
  const Swizzle swizzle(t.swizzle);
  UnitOffsets offsets(t);
  uint8_t unit[16];
  for (uint32_t y = 0; y < t.rows; ++y) {
    for (uint32_t x = 0; x < t.units_per_row; ++x) {
      const uint64_t at = t.data_offset + offsets.Offset(x, y);
      if (at + t.unit_bytes > file.size()) continue;
      std::memcpy(unit, &file[at], t.unit_bytes);
      UndoByteOrder(unit, t.unit_bytes, t.endian);
      DecodeUnit(t, swizzle, unit, x, y, texels.data());
    }
  }
  if (t.width == kPictureSide && t.height == kPictureSide) return texels;
  return ScaleToPicture(texels, t.width, t.height);
}

}  // namespace mods
