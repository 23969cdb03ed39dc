// The Xenos texture formats the renderer supports, with their host format,
// block size, bytes per block and the CPU conversion each needs.
#pragma once
#include <cstdint>

#include "gpu/host_format.h"

enum class ConversionKind : uint32_t {
  Copy = 0,
  Rgb565ToRgba8 = 1,
  Argb1555ToRgba8 = 2,
  Argb4444ToRgba8 = 3,
  Depth24ToFloat = 4,
  CopySwapRedBlue = 5,  // never in the table: textures whose resolves hold red and blue swapped
};

struct TextureFormatRow {
  uint32_t xenos_format;
  HostFormat host_format;
  uint32_t block;  // 1, or 4 for 4x4 compressed blocks
  uint32_t bytes;  // per block (per texel when block is 1)
  ConversionKind conversion;
};

// The row of a Xenos format, null when the format is not supported.
const TextureFormatRow* FindTextureFormat(uint32_t xenos_format);
