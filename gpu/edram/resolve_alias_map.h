// Where a resolved rectangle lands inside a texture level that shares its
// guest memory: both 2D-tiled with the same tiles per row, the resolve
// starting a whole number of 4 KiB tiles into the level.
#pragma once
#include <cstdint>

#include "gpu/shaders/texture_layout.h"

struct ResolveAliasBox {
  int32_t left = 0;  // source box in target texels (front 0, back 1)
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  int32_t dest_x = 0;  // destination point in the level
  int32_t dest_y = 0;
};

// The part of the rectangle (x, y, width, height in the target, which lies
// at `address` and is `target_width` texels wide) that falls inside the
// level's region; false when none does or the memory does not line up.
bool MapResolveIntoLevel(const TextureLevel& level, uint32_t address, uint32_t target_width,
                         int32_t x, int32_t y, int32_t width, int32_t height, ResolveAliasBox& box);
