// Byte offsets of texels (or compressed blocks) in a guest texture level:
// linear rows, 2D tiles, and the console's 3D tiling.
#pragma once
#include <cstdint>

// Offset of block (x, y) in a 2D-tiled level whose pitch is `pitch` blocks
// of `bytes` bytes: 32 x 32-block tiles of 1024 x bytes. 4-, 8- and 16-byte
// blocks use their tiling table; 1- and 2-byte texels the 4-byte texel order.
uint64_t Tiled2DOffset(uint32_t x, uint32_t y, uint32_t pitch, uint32_t bytes);

// Offset of block (x, y, z) in a 3D-tiled texture: pitch in blocks,
// height_blocks the height of level 0 in blocks.
uint64_t Tiled3DOffset(uint32_t x, uint32_t y, uint32_t z, uint32_t pitch,
                       uint32_t height_blocks, uint32_t bytes);

inline uint32_t Log2Bytes(uint32_t bytes) {
  return bytes <= 1 ? 0 : 31 - __builtin_clz(bytes);
}
