// The console's 2D tiling of surfaces in memory: 32 x 32-texel tiles, row of
// tiles after row of tiles, each tile 1024 x bytes-per-texel long, with the
// texels of a tile in a fixed interleaved order given by a table.
#pragma once
#include <cstdint>

struct TilingTableData {
  uint32_t offsets[1024];  // byte offset in the tile of texel (x, y) at [y * 32 + x]
  uint32_t tile_bytes;     // 1024 x bytes per texel
};

// 4 gives the 4-byte table, 8 the 8-byte table, any other value the 16-byte
// table. Built on first use (thread-safe), never changed.
const TilingTableData& TilingTable(uint32_t bytes_per_texel);

// The offset rule itself, for x, y in 0..31 and s = log2 of the bytes per
// texel (2, 3 or 4; below 2 it is no longer one-to-one).
uint32_t TileTexelOffset(uint32_t x, uint32_t y, uint32_t log2_bytes);

// Byte offset of texel (x, y) in a tiled surface `width` texels wide.
inline uint64_t TiledTexelOffset(const TilingTableData& table, uint32_t x, uint32_t y,
                                 uint32_t width) {
  const uint64_t tiles_per_row = (uint64_t{width} + 31) / 32;
  return table.offsets[(y & 31) * 32 + (x & 31)] +
         (tiles_per_row * (y / 32) + x / 32) * table.tile_bytes;
}

// Bytes covered by a tiled surface of width x height texels: both rounded
// up to whole tiles (15-bit sizes).
inline uint32_t TiledSurfaceBytes(uint32_t width, uint32_t height, uint32_t bytes_per_texel) {
  return ((width + 31) & 0x7FE0) * ((height + 31) & 0x7FE0) * bytes_per_texel;
}
