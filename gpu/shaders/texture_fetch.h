// A texture fetch constant: six 32-bit words (host order) in the GPU
// registers from 0x4800 + 6n, and the fields the texture code reads.
#pragma once
#include <cstdint>

struct TextureFetchConstant {
  uint32_t words[6] = {};
};

enum TextureDimension : uint32_t { kTexture1D = 0, kTexture2D = 1, kTexture3D = 2, kTextureCube = 3 };

// The decoded fields.
struct TextureFetchFields {
  uint32_t type = 0;          // 2 = texture
  uint32_t pitch_field = 0;   // in units of 32 texels
  bool tiled = false;
  uint32_t format = 0;        // Xenos texture format
  uint32_t endian = 0;        // endian mode
  bool stacked = false;       // array of 2D layers
  uint32_t base_address = 0;  // physical, bytes
  uint32_t width = 1;         // texels
  uint32_t height = 1;
  uint32_t depth = 1;         // 3D depth, or layers when stacked
  uint32_t swizzle = 0;       // word 3 bits 1-12
  uint32_t max_mip_level = 0; // highest mip level
  uint32_t dimension = kTexture2D;
  bool packed_mips = false;
  uint32_t mip_address = 0;   // physical, bytes; 0 = no mips
};

TextureFetchFields DecodeTextureFetch(const TextureFetchConstant& fetch);
