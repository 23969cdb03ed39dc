// Fetch fields of the textures the texture tests share.
#pragma once
#include <cstdint>

#include "gpu/shaders/texture_fetch.h"

namespace texturetest {

// A tiled 64 x 64 texture of format 6 (8_8_8_8) with six mip levels below
// the base, its base at `base` and its mips at `mips`.
inline TextureFetchFields TiledMipped8888(uint32_t base, uint32_t mips, bool packed) {
  TextureFetchFields f;
  f.type = 2;
  f.format = 6;
  f.width = f.height = 64;
  f.tiled = true;
  f.pitch_field = 2;
  f.base_address = base;
  f.mip_address = mips;
  f.packed_mips = packed;
  f.max_mip_level = 6;
  return f;
}

}  // namespace texturetest
