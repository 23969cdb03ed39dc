/*
 * Finds the tile of the level at which the resolve starts, shifts the rectangle by it and clips
 * the result to the level.
 */
#include "gpu/edram/resolve_alias_map.h"

#include <algorithm>

bool MapResolveIntoLevel(const TextureLevel& level, uint32_t address, uint32_t target_width,
                         int32_t x, int32_t y, int32_t width, int32_t height, ResolveAliasBox& box) {
  // Tiles per row are compared, not widths, so 100 and 128 match with 4 each.
  if (((uint64_t{level.pitch} + 31) >> 5) != ((uint64_t{target_width} + 31) >> 5)) return false;
  if (address < level.address) return false;
  const uint32_t difference = address - level.address;
  if (difference % 4096 != 0 || difference >= level.size) return false;
  const uint32_t tiles_per_row = (target_width + 31) / 32;
  const uint32_t tile = difference / 4096;
  int64_t px = int64_t{tile % tiles_per_row} * 32 + x - level.x_offset;
  int64_t py = int64_t{tile / tiles_per_row} * 32 + y - level.y_offset;
  int64_t sx = x, sy = y, w = width, h = height;
  // The source start and the size must be adjusted before px is zeroed: px = -16 moves the source
  // 16 right and narrows it by 16.
  if (px < 0) sx -= px, w += px, px = 0;
  if (py < 0) sy -= py, h += py, py = 0;
  w = std::min<int64_t>(w, int64_t{level.width} - px);
  h = std::min<int64_t>(h, int64_t{level.height} - py);
  if (w <= 0 || h <= 0) return false;
  box.left = static_cast<int32_t>(sx);
  box.top = static_cast<int32_t>(sy);
  box.right = static_cast<int32_t>(sx + w);
  box.bottom = static_cast<int32_t>(sy + h);
  box.dest_x = static_cast<int32_t>(px);
  box.dest_y = static_cast<int32_t>(py);
  return true;
}
