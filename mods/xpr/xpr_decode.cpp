// DecodeXprPicture: every unit (texel or 4 x 4 block) of the texture is
// found, linear or tiled, read only when it lies wholly inside the file (a
// tiled texture whose sizes aren't whole tiles reaches past rows x units x
// size, and a file may end before that), its byte order undone, and its
// components x, y, z, w handed out through the fetch constant's swizzle the
// way the GPU reads them. Units outside the file stay zero.
#include <cstring>

#include "gpu/shaders/texture_addressing.h"
#include "mods/xpr/dxt_block.h"
#include "mods/xpr/xpr_picture.h"
#include "mods/xpr/xpr_texture.h"

namespace mods {

namespace {

uint32_t LoadLE32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
void StoreLE32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v), p[1] = uint8_t(v >> 8), p[2] = uint8_t(v >> 16), p[3] = uint8_t(v >> 24);
}

// Four stored bytes (as a little-endian word) in the order the GPU reads
// them: order 1 swaps the bytes of each 16-bit half, order 2 reverses all
// four, orders 0 and 3 keep them.
uint32_t UndoByteOrder(uint32_t v, uint32_t endian) {
  if (endian == 1) return ((v & 0x00FF00FFu) << 8) | ((v >> 8) & 0x00FF00FFu);
  if (endian == 2) return __builtin_bswap32(v);
  return v;
}

// Red, green, blue and alpha from components x, y, z, w (the bytes of a
// little-endian word): selectors 0-3 a component, 5 one, 4, 6 and 7 zero.
class Swizzle {
 public:
  explicit Swizzle(uint32_t selectors) {
    for (int c = 0; c < 4; ++c) {
      const uint32_t s = (selectors >> (3 * c)) & 7;
      shift_[c] = s <= 3 ? 8 * s : 0;
      mask_ |= s <= 3 ? 0xFFu << (8 * c) : 0;
      constant_ |= s == 5 ? 0xFFu << (8 * c) : 0;
    }
    identity_ = (selectors & 0xFFF) == 0x688;
  }
  uint32_t Apply(uint32_t xyzw) const {
    if (identity_) return xyzw;
    const uint32_t moved = ((xyzw >> shift_[0]) & 0xFF) | ((xyzw >> shift_[1]) & 0xFF) << 8 |
                           ((xyzw >> shift_[2]) & 0xFF) << 16 | ((xyzw >> shift_[3]) & 0xFF) << 24;
    return (moved & mask_) | constant_;
  }

 private:
  uint32_t shift_[4] = {};
  uint32_t mask_ = 0, constant_ = 0;
  bool identity_ = false;
};

// Calls unit(words, x, y) for every unit that lies wholly inside the file,
// with the unit's words in the order the GPU reads them.
template <uint32_t kUnit, class Fn>
class UnitWalk {
 public:
  UnitWalk(const XprTexture& t, const std::vector<uint8_t>& file, Fn& unit)
      : data_(file.data()), size_(file.size()), start_(t.data_offset), rows_(t.rows),
        per_row_(t.units_per_row), endian_(t.endian), unit_(unit) {}

  void Run(bool tiled) {
    if (!tiled) return Linear();
    // Tiled units follow the renderer's tiled addressing: where each 32 x 32
    // tile begins, and the place of each unit inside a tile. A tile's units
    // are walked in the order they are stored, so the file is read front to
    // back.
    uint16_t unit_at[1024];
    bool seen[1024] = {};
    const uint64_t first = Tiled2DOffset(0, 0, 32, kUnit);
    for (uint32_t i = 0; i < 1024; ++i) {
      const uint64_t slot = (Tiled2DOffset(i % 32, i / 32, 32, kUnit) - first) / kUnit;
      if (slot >= 1024 || seen[slot]) return RowByRow();
      seen[slot] = true;
      unit_at[slot] = static_cast<uint16_t>(i);
    }
    for (uint32_t ty = 0; ty < rows_; ty += 32) {
      for (uint32_t tx = 0; tx < per_row_; tx += 32) {
        const uint64_t base = start_ + Tiled2DOffset(tx, ty, per_row_, kUnit) - first;
        const bool whole = tx + 32 <= per_row_ && ty + 32 <= rows_ && base + 1024 * kUnit <= size_;
        for (uint32_t slot = 0; slot < 1024; ++slot) {
          const uint32_t x = tx + unit_at[slot] % 32, y = ty + unit_at[slot] / 32;
          const uint64_t at = base + uint64_t{slot} * kUnit;
          if (!whole && (x >= per_row_ || y >= rows_ || at + kUnit > size_)) continue;
          Visit(at, x, y);
        }
      }
    }
  }

 private:
  void Visit(uint64_t at, uint32_t x, uint32_t y) {
    uint32_t words[kUnit / 4];
    for (uint32_t k = 0; k < kUnit / 4; ++k) words[k] = UndoByteOrder(LoadLE32(data_ + at + 4 * k), endian_);
    unit_(words, x, y);
  }
  void Linear() {
    for (uint32_t y = 0; y < rows_; ++y) {
      for (uint32_t x = 0; x < per_row_; ++x) {
        const uint64_t at = start_ + (uint64_t{y} * per_row_ + x) * kUnit;
        if (at + kUnit <= size_) Visit(at, x, y);
      }
    }
  }
  // Any other tiling order: unit by unit.
  void RowByRow() {
    for (uint32_t y = 0; y < rows_; ++y) {
      for (uint32_t x = 0; x < per_row_; ++x) {
        const uint64_t at = start_ + (Tiled2DOffset(x, y, per_row_, kUnit) & ~uint64_t{kUnit - 1});
        if (at + kUnit <= size_) Visit(at, x, y);
      }
    }
  }

  const uint8_t* data_;
  uint64_t size_, start_;
  uint32_t rows_, per_row_, endian_;
  Fn& unit_;
};

template <uint32_t kUnit, class Fn>
void ForEachUnit(const XprTexture& t, const std::vector<uint8_t>& file, Fn unit) {
  UnitWalk<kUnit, Fn>(t, file, unit).Run(t.tiled);
}

void StoreTexel(uint8_t* at, uint32_t rgba) { std::memcpy(at, &rgba, 4); }

void DecodeColour(const XprTexture& t, const std::vector<uint8_t>& file, const Swizzle& swizzle,
                  uint8_t* texels) {
  const size_t width = t.width;
  const Swizzle s = swizzle;
  ForEachUnit<4>(t, file, [=](const uint32_t* unit, uint32_t x, uint32_t y) {
    StoreTexel(texels + (y * width + x) * 4, s.Apply(unit[0]));
  });
}

template <uint32_t kUnit, void (*kDecodeBlock)(const uint8_t*, DxtTexels&)>
void DecodeBlocks(const XprTexture& t, const std::vector<uint8_t>& file, const Swizzle& swizzle,
                  uint8_t* texels) {
  const uint32_t width = t.width, height = t.height;
  const size_t row_bytes = size_t{width} * 4;
  const Swizzle s = swizzle;
  ForEachUnit<kUnit>(t, file, [=](const uint32_t* unit, uint32_t x, uint32_t y) {
    uint8_t bytes[kUnit];
    for (uint32_t k = 0; k < kUnit / 4; ++k) StoreLE32(bytes + 4 * k, unit[k]);
    DxtTexels block;
    kDecodeBlock(bytes, block);
    // Blocks on the right and bottom edges write only their texels inside.
    const uint32_t rows = height - 4 * y < 4 ? height - 4 * y : 4;
    const uint32_t columns = width - 4 * x < 4 ? width - 4 * x : 4;
    for (uint32_t r = 0; r < rows; ++r) {
      uint8_t* out = texels + (size_t{4} * y + r) * row_bytes + size_t{16} * x;
      for (uint32_t c = 0; c < columns; ++c) StoreTexel(out + 4 * c, s.Apply(block.texel[4 * r + c]));
    }
  });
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
  switch (t.format) {
    case kXprColour32:
      DecodeColour(t, file, swizzle, texels.data());
      break;
    case kXprDxt1:
      DecodeBlocks<8, DecodeDxt1Block>(t, file, swizzle, texels.data());
      break;
    case kXprDxt3:
      DecodeBlocks<16, DecodeDxt3Block>(t, file, swizzle, texels.data());
      break;
    default:
      DecodeBlocks<16, DecodeDxt5Block>(t, file, swizzle, texels.data());
      break;
  }
  if (t.width == kPictureSide && t.height == kPictureSide) return texels;
  return ScaleToPicture(texels, t.width, t.height);
}

}  // namespace mods
