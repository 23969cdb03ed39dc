/*
 * Holds the cache's decisions as functions without state: the results depend on the arguments
 * alone, so they can be tested without a device.
 */
#include "gpu/textures/texture_rules.h"

#include <bit>

#include "gpu/xxh3.h"

uint64_t TextureKey(const TextureFetchConstant& fetch) {
  // Cleared bits do not affect the key: bits 10-21 of word 0, bit 11 of word 1, bits 13-31 of word
  // 3, all but bits 6-9 of word 4, and bits 0-8 of word 5.
  static constexpr uint32_t kMasks[6] = {0xFFC003FF, 0xFFFFF7FF, 0xFFFFFFFF, 0x1FFF, 0x3C0, 0xFFFFFE00};
  // The words little-endian, as the host keeps them.
  static_assert(std::endian::native == std::endian::little);
  uint32_t words[6];
  for (uint32_t i = 0; i < 6; ++i) words[i] = fetch.words[i] & kMasks[i];
  return XXH3_64bits(words, sizeof words);
}

bool IsDrawnCandidate(const TextureFetchFields& f) {
  return f.tiled && f.format == 6 && f.mip_address != 0 && f.max_mip_level != 0 && f.dimension == kTexture2D &&
         !f.stacked;
}

bool TakesResolveView(const TextureFetchFields& f) {
  return f.dimension == kTexture2D && !f.stacked && f.format != 18 && f.format != 19 && f.format != 20 &&
         !IsDrawnCandidate(f);
}

uint32_t TextureHeap(const TextureFetchFields& f) {
  if (f.stacked || f.dimension == kTexture3D) return 1;
  return f.dimension == kTextureCube ? 2 : 0;
}

ViewSelectors ViewSelectorsOf(uint32_t swizzle, bool swapped) {
  ViewSelectors v;
  for (uint32_t c = 0; c < 4; ++c) {
    uint32_t s = (swizzle >> (3 * c)) & 7;
    // 2 - s exchanges 0 and 2.
    if (swapped && (s == 0 || s == 2)) s = 2 - s;
    v.s[c] = s == 5 ? 5 : (s < 4 ? s : 4);
  }
  return v;
}

bool SkipFullCheck(const FullCheckInputs& in) {
  const bool kind = (in.change_count == 0 && !in.drawn) ||
                    (in.change_count > 0 && !in.drawn && in.level0_size > 0x200000);
  // Adding the slot spreads the full hashes over frames: slot 3 is due at frames 5, 13 and 21.
  return kind && in.unchanged_count >= 61 && in.fingerprint_equal && (in.slot + in.frame) % 8 != 0;
}

uint32_t EvictionIdleLimit(uint32_t heap, uint32_t in_use, uint32_t capacity) {
  if (heap == 0) {
    // For 4096 slots the bound is 512 * 7 = 3584, so 3585 in use gives 120.
    if (in_use > capacity / 8 * 7) return 120;
    if (in_use > capacity / 2) return 1800;
    return 0;
  }
  if (in_use > 224) return 120;
  if (in_use > 128) return 1800;
  return 0;
}

uint64_t TextureDescription(uint32_t levels, uint32_t dimension, uint32_t format, uint32_t width,
                            uint32_t height) {
  // Levels and format must stay below 256 to keep out of the next field.
  return uint64_t{levels} << 40 | uint64_t{dimension} << 48 | uint64_t{format} << 32 |
         uint64_t{width & 0xFFFF} << 16 | (height & 0xFFFF);
}
