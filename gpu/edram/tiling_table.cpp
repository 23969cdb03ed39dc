/*
 * Computes where each texel lies within a tile and looks the result up in one of three tables,
 * chosen by bytes per texel.
 */
#include "gpu/edram/tiling_table.h"

uint32_t TileTexelOffset(uint32_t x, uint32_t y, uint32_t log2_bytes) {
  // For 4-byte texels, (4, 0) gives m = 16 and offset 32, while (8, 0) leaves m at 0 and gets
  // offset 64 from x / 8.
  const uint32_t m = ((x & 7) + 8 * ((y / 2) & 7)) << log2_bytes;
  return ((m << 4) & ~0xFFFu) | ((m << 3) & 0x700u) | ((m << 1) & 0x20u) | (m & 0xFu) |
         (((y >> 4) & 1) << 11) | ((y & 1) << 4) | ((((x / 8) & 3) << 6) ^ (((y >> 3) & 1) << 7));
}

namespace {

struct AllTables {
  TilingTableData tables[3];
  AllTables() {
    for (uint32_t s = 2; s <= 4; ++s) {
      TilingTableData& t = tables[s - 2];
      for (uint32_t y = 0; y < 32; ++y)
        for (uint32_t x = 0; x < 32; ++x) t.offsets[y * 32 + x] = TileTexelOffset(x, y, s);
      t.tile_bytes = 1024u << s;
    }
  }
};

}  // namespace

const TilingTableData& TilingTable(uint32_t bytes_per_texel) {
  static const AllTables all;
  if (bytes_per_texel == 4) return all.tables[0];
  if (bytes_per_texel == 8) return all.tables[1];
  return all.tables[2];
}
