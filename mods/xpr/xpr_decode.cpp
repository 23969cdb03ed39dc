// DecodeXprPicture: every unit (texel or 4 x 4 block) of the texture is
// found, linear or tiled, decoded when it lies wholly inside the file (a
// tiled texture whose sizes aren't whole tiles reaches past rows x units x
// size, and a file may end before that), its byte order undone, and its
// components x, y, z, w handed out through the fetch constant's swizzle the
// way the GPU reads them. Units outside the file come out as zero texels.
//
// Every texel of the result is written exactly once (decoded or zeroed), so
// a reused picture needs no clearing first, and a 512 x 512 texture is
// decoded straight into the picture.
#include <cstring>
#include <vector>

#include "gpu/shaders/texture_addressing.h"
#include "mods/xpr/dxt_block.h"
#include "mods/xpr/dxt_runs.h"
#include "mods/xpr/xpr_picture.h"
#include "mods/xpr/xpr_texture.h"

namespace mods {

namespace {

uint32_t LoadLE32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// Four stored bytes (as a little-endian word) in the order the GPU reads
// them: order 1 swaps the bytes of each 16-bit half, order 2 reverses all
// four, orders 0 and 3 keep them.
template <uint32_t kEndian>
uint32_t UndoByteOrder(uint32_t v) {
  if constexpr (kEndian == 1) return ((v & 0x00FF00FFu) << 8) | ((v >> 8) & 0x00FF00FFu);
  if constexpr (kEndian == 2) return __builtin_bswap32(v);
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
  bool identity() const { return identity_; }
  uint32_t Apply(uint32_t xyzw) const {
    const uint32_t moved = ((xyzw >> shift_[0]) & 0xFF) | ((xyzw >> shift_[1]) & 0xFF) << 8 |
                           ((xyzw >> shift_[2]) & 0xFF) << 16 | ((xyzw >> shift_[3]) & 0xFF) << 24;
    return (moved & mask_) | constant_;
  }

 private:
  uint32_t shift_[4] = {};
  uint32_t mask_ = 0, constant_ = 0;
  bool identity_ = false;
};

// The order a tile's 1024 units are stored in under the renderer's tiled
// addressing: at[slot] is y * 32 + x of the unit stored in that slot.
// Empty (ok false) if the addressing isn't a permutation of the tile.
struct TileOrder {
  uint16_t at[1024];
  bool ok = false;
};

template <uint32_t kUnit>
const TileOrder& TileOrderOf() {
  static const TileOrder order = [] {
    TileOrder o;
    bool seen[1024] = {};
    const uint64_t first = Tiled2DOffset(0, 0, 32, kUnit);
    for (uint32_t i = 0; i < 1024; ++i) {
      const uint64_t slot = (Tiled2DOffset(i % 32, i / 32, 32, kUnit) - first) / kUnit;
      if (slot >= 1024 || seen[slot]) return o;
      seen[slot] = true;
      o.at[slot] = static_cast<uint16_t>(i);
    }
    o.ok = true;
    return o;
  }();
  return order;
}

// Calls sink.Unit(bytes, x, y) for every unit that lies wholly inside the
// file and sink.Zero(x, y) for every other unit of the texture.
template <uint32_t kUnit, class Sink>
void ForEachUnit(const XprTexture& t, const std::vector<uint8_t>& file, Sink& sink) {
  const uint8_t* data = file.data();
  const uint64_t size = file.size(), start = t.data_offset;
  const uint32_t rows = t.rows, per_row = t.units_per_row;
  auto visit = [&](uint64_t at, uint32_t x, uint32_t y) {
    if (at + kUnit <= size) {
      sink.Unit(data + at, x, y);
    } else {
      sink.Zero(x, y);
    }
  };
  if (!t.tiled) {
    // The usability test keeps every linear unit inside the file.
    for (uint32_t y = 0; y < rows; ++y) {
      const uint8_t* row = data + start + uint64_t{y} * per_row * kUnit;
      for (uint32_t x = sink.Row(row, y); x < per_row; ++x) sink.Unit(row + size_t{x} * kUnit, x, y);
    }
    return;
  }
  const TileOrder& order = TileOrderOf<kUnit>();
  if (!order.ok) {
    // Any other tiling order: unit by unit.
    for (uint32_t y = 0; y < rows; ++y) {
      for (uint32_t x = 0; x < per_row; ++x) {
        visit(start + (Tiled2DOffset(x, y, per_row, kUnit) & ~uint64_t{kUnit - 1}), x, y);
      }
    }
    return;
  }
  // Tiled units follow the renderer's tiled addressing: where each 32 x 32
  // tile begins, and the place of each unit inside a tile. A tile's units
  // are walked in the order they are stored, so the file is read front to
  // back.
  const uint64_t first = Tiled2DOffset(0, 0, 32, kUnit);
  for (uint32_t ty = 0; ty < rows; ty += 32) {
    for (uint32_t tx = 0; tx < per_row; tx += 32) {
      const uint64_t base = start + Tiled2DOffset(tx, ty, per_row, kUnit) - first;
      if (tx + 32 <= per_row && ty + 32 <= rows && base + 1024 * kUnit <= size) {
        const uint8_t* tile = data + base;
        if (sink.Tile(tile, tx, ty, order)) continue;
        for (uint32_t slot = 0; slot < 1024; ++slot) {
          sink.Unit(tile + slot * kUnit, tx + order.at[slot] % 32, ty + order.at[slot] / 32);
        }
        continue;
      }
      for (uint32_t slot = 0; slot < 1024; ++slot) {
        const uint32_t x = tx + order.at[slot] % 32, y = ty + order.at[slot] / 32;
        if (x < per_row && y < rows) visit(base + uint64_t{slot} * kUnit, x, y);
      }
    }
  }
}

void StoreTexel(uint8_t* at, uint32_t rgba) { std::memcpy(at, &rgba, 4); }

template <uint32_t kEndian, bool kIdentity>
struct ColourSink {
  uint8_t* texels;
  size_t width;
  Swizzle swizzle;
  void Unit(const uint8_t* p, uint32_t x, uint32_t y) {
    const uint32_t v = UndoByteOrder<kEndian>(LoadLE32(p));
    StoreTexel(texels + (y * width + x) * 4, kIdentity ? v : swizzle.Apply(v));
  }
  void Zero(uint32_t x, uint32_t y) { StoreTexel(texels + (y * width + x) * 4, 0); }
  uint32_t Row(const uint8_t*, uint32_t) { return 0; }
  bool Tile(const uint8_t*, uint32_t, uint32_t, const TileOrder&) { return false; }
};

template <uint32_t kUnit, void (*kDecodeBlock)(const uint8_t*, DxtTexels&), uint32_t kEndian,
          bool kIdentity>
struct BlockSink {
  uint8_t* texels;
  uint32_t width, height;
  Swizzle swizzle;
  DxtRunFormat run_format;  // for whole blocks where DxtRunsAvailable()
  bool runs = DxtRunsAvailable();
  std::vector<uint32_t> tile_offsets = {};  // where each stored block of a tile goes

  // The whole blocks at the start of a row that lies wholly inside the
  // texture, as one run; how many.
  uint32_t Row(const uint8_t* row, uint32_t y) {
    if (!runs || 4 * y + 4 > height) return 0;
    const size_t row_bytes = size_t{width} * 4;
    DecodeDxtRun(run_format, {row, width / 4, nullptr, texels + size_t{4} * y * row_bytes, row_bytes});
    return width / 4;
  }
  // A whole tile inside the texture as one run.
  bool Tile(const uint8_t* tile, uint32_t tx, uint32_t ty, const TileOrder& order) {
    if (!runs || 4 * (tx + 32) > width || 4 * (ty + 32) > height) return false;
    const size_t row_bytes = size_t{width} * 4;
    if (tile_offsets.empty()) {
      tile_offsets.resize(1024);
      for (uint32_t slot = 0; slot < 1024; ++slot) {
        tile_offsets[slot] = uint32_t(order.at[slot] / 32 * 4 * row_bytes + order.at[slot] % 32 * 16);
      }
    }
    DecodeDxtRun(run_format, {tile, 1024, tile_offsets.data(), texels + size_t{4} * ty * row_bytes + size_t{16} * tx,
                              row_bytes});
    return true;
  }
  void Unit(const uint8_t* p, uint32_t x, uint32_t y) {
    uint8_t bytes[kUnit];
    for (uint32_t k = 0; k < kUnit; k += 4) {
      const uint32_t w = UndoByteOrder<kEndian>(LoadLE32(p + k));
      std::memcpy(bytes + k, &w, 4);
    }
    DxtTexels block;
    kDecodeBlock(bytes, block);
    Store(block, x, y);
  }
  void Zero(uint32_t x, uint32_t y) {
    DxtTexels block = {};
    Store(block, x, y);
  }
  // Blocks on the right and bottom edges write only their texels inside.
  void Store(const DxtTexels& block, uint32_t x, uint32_t y) {
    const size_t row_bytes = size_t{width} * 4;
    uint8_t* out = texels + size_t{4} * y * row_bytes + size_t{16} * x;
    if (4 * x + 4 <= width && 4 * y + 4 <= height) {
      for (uint32_t r = 0; r < 4; ++r, out += row_bytes) {
        uint32_t row[4];
        for (uint32_t c = 0; c < 4; ++c) {
          const uint32_t v = block.texel[4 * r + c];
          row[c] = kIdentity ? v : swizzle.Apply(v);
        }
        std::memcpy(out, row, 16);
      }
      return;
    }
    const uint32_t rows = height - 4 * y < 4 ? height - 4 * y : 4;
    const uint32_t columns = width - 4 * x < 4 ? width - 4 * x : 4;
    for (uint32_t r = 0; r < rows; ++r, out += row_bytes) {
      for (uint32_t c = 0; c < columns; ++c) {
        const uint32_t v = block.texel[4 * r + c];
        StoreTexel(out + 4 * c, kIdentity ? v : swizzle.Apply(v));
      }
    }
  }
};

DxtRunFormat RunFormat(const XprTexture& t) { return {t.format, t.endian, t.swizzle}; }

template <uint32_t kEndian, bool kIdentity>
void DecodeTexels(const XprTexture& t, const std::vector<uint8_t>& file, uint8_t* texels) {
  const Swizzle swizzle(t.swizzle);
  switch (t.format) {
    case kXprColour32: {
      ColourSink<kEndian, kIdentity> sink{texels, t.width, swizzle};
      return ForEachUnit<4>(t, file, sink);
    }
    case kXprDxt1: {
      BlockSink<8, DecodeDxt1Block, kEndian, kIdentity> sink{texels, t.width, t.height, swizzle, RunFormat(t)};
      return ForEachUnit<8>(t, file, sink);
    }
    case kXprDxt3: {
      BlockSink<16, DecodeDxt3Block, kEndian, kIdentity> sink{texels, t.width, t.height, swizzle, RunFormat(t)};
      return ForEachUnit<16>(t, file, sink);
    }
    default: {
      BlockSink<16, DecodeDxt5Block, kEndian, kIdentity> sink{texels, t.width, t.height, swizzle, RunFormat(t)};
      return ForEachUnit<16>(t, file, sink);
    }
  }
}

template <uint32_t kEndian>
void DecodeTexels(const XprTexture& t, const std::vector<uint8_t>& file, uint8_t* texels) {
  if (Swizzle(t.swizzle).identity()) return DecodeTexels<kEndian, true>(t, file, texels);
  DecodeTexels<kEndian, false>(t, file, texels);
}

void DecodeTexels(const XprTexture& t, const std::vector<uint8_t>& file, uint8_t* texels) {
  if (t.endian == 1) return DecodeTexels<1>(t, file, texels);
  if (t.endian == 2) return DecodeTexels<2>(t, file, texels);
  DecodeTexels<0>(t, file, texels);
}

void ScaleToPicture(const std::vector<uint8_t>& texels, uint32_t width, uint32_t height,
                    uint8_t* picture) {
  for (uint32_t i = 0; i < kPictureSide; ++i) {
    const size_t from_row = size_t{height} * i / kPictureSide;
    for (uint32_t j = 0; j < kPictureSide; ++j) {
      const size_t from_column = size_t{width} * j / kPictureSide;
      std::memcpy(picture + (size_t{i} * kPictureSide + j) * 4,
                  &texels[(from_row * width + from_column) * 4], 4);
    }
  }
}

}  // namespace

bool DecodeXprPicture(const std::vector<uint8_t>& file, std::vector<uint8_t>& picture) {
  XprTexture t;
  if (!ReadXprTexture(file.data(), file.size(), t)) {
    picture.clear();
    return false;
  }
  picture.resize(kPictureBytes);
  if (t.width == kPictureSide && t.height == kPictureSide) {
    DecodeTexels(t, file, picture.data());
    return true;
  }
  std::vector<uint8_t> texels(size_t{t.width} * t.height * 4);
  DecodeTexels(t, file, texels.data());
  ScaleToPicture(texels, t.width, t.height, picture.data());
  return true;
}

std::vector<uint8_t> DecodeXprPicture(const std::vector<uint8_t>& file) {
  std::vector<uint8_t> picture;
  DecodeXprPicture(file, picture);
  return picture;
}

}  // namespace mods
