/*
 * Turns block coordinates into byte offsets by combining the position of a tile in the level with
 * the position of the block in its tile. The 2D path looks the second part up, while the 3D path
 * computes both from address bits.
 */
#include "gpu/shaders/texture_addressing.h"

#include "gpu/edram/tiling_table.h"

uint64_t Tiled2DOffset(uint32_t x, uint32_t y, uint32_t pitch, uint32_t bytes) {
  const uint64_t tiles_per_row = (uint64_t{pitch} + 31) / 32;
  const uint64_t tile_bytes = 1024ull * bytes;
  uint64_t in_tile;
  if (bytes == 4 || bytes == 8 || bytes == 16) {
    in_tile = TilingTable(bytes).offsets[(y & 31) * 32 + (x & 31)];
  } else {
    // 1- and 2-byte texels keep the texel order of the 4-byte tile (the
    // offset rule itself does not stay one-to-one below 4 bytes).
    in_tile = TilingTable(4).offsets[(y & 31) * 32 + (x & 31)] / 4 * bytes;
  }
  // With a pitch of 64 and 4-byte texels, x = 33, y = 0 lies in tile 1, which starts at byte 4096.
  return in_tile + ((y / 32) * tiles_per_row + x / 32) * tile_bytes;
}

uint64_t Tiled3DOffset(uint32_t x, uint32_t y, uint32_t z, uint32_t pitch,
                       uint32_t height_blocks, uint32_t bytes) {
  const uint32_t s = Log2Bytes(bytes) + 6;
  const uint32_t tr = (pitch + 31) / 32;
  // Height in units of 16 rows, rounded to an even count: 64 rows give 95 >> 4 = 5, then 4.
  const uint32_t th = ((height_blocks + 31) >> 4) & ~1u;
  const uint32_t macro = (((x >> 5) + ((y >> 4) + (z >> 2) * th) * tr) << s) & 0x0FFFFFFFu;
  const uint32_t micro = (((x & 7) + ((y & 6) << 2)) << s) >> 6;
  const uint32_t a = ((z & 3) << s) + ((y & 1) << 4) + (micro & 15) + 2 * ((micro & ~15u) + 2 * macro);
  // This bit flips every 8 rows and again every 4 slices.
  const uint32_t c = ((y >> 3) + (z >> 2)) & 1;
  return (uint64_t{a & ~0x1FFu} << 3) +
         (((((a >> 3) & 0x38) + (c << 6)) | (((x >> 2) + (c << 2)) & 6)) << 5 | (a & 0x3F));
}
