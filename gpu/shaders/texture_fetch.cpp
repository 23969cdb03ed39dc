/*
 * Unpacks the bit fields of a fetch constant into plain values, choosing how to split the size
 * word by the dimension, which must therefore be decoded first.
 */
#include "gpu/shaders/texture_fetch.h"

TextureFetchFields DecodeTextureFetch(const TextureFetchConstant& c) {
  const uint32_t* w = c.words;
  TextureFetchFields f;
  f.type = w[0] & 3;
  f.pitch_field = (w[0] >> 22) & 0x1FF;
  f.tiled = (w[0] >> 31) != 0;
  f.format = w[1] & 0x3F;
  f.endian = (w[1] >> 6) & 3;
  f.stacked = ((w[1] >> 10) & 1) != 0;
  // The low 12 bits carry other fields, so addresses are multiples of 4096.
  f.base_address = w[1] & 0xFFFFF000u;
  f.swizzle = (w[3] >> 1) & 0xFFF;
  f.max_mip_level = (w[4] >> 6) & 0xF;
  f.dimension = (w[5] >> 9) & 3;
  f.packed_mips = ((w[5] >> 11) & 1) != 0;
  f.mip_address = w[5] & 0xFFFFF000u;
  const uint32_t size = w[2];
  switch (f.dimension) {
    case kTexture1D:
      // Sizes are stored minus one, so a field of 63 means 64 texels.
      f.width = (size & 0xFFFFFF) + 1;
      break;
    case kTexture3D:
      f.width = (size & 0x7FF) + 1;
      f.height = ((size >> 11) & 0x7FF) + 1;
      f.depth = ((size >> 22) & 0x3FF) + 1;
      break;
    default:  // 2D and cube
      f.width = (size & 0x1FFF) + 1;
      f.height = ((size >> 13) & 0x1FFF) + 1;
      // Without the stacked flag these bits are ignored and depth stays 1.
      if (f.stacked) f.depth = ((size >> 26) & 0x3F) + 1;
      break;
  }
  return f;
}
