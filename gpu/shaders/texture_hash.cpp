/*
 * Feeds the mapped bytes of the levels into one running hash, using the span rule to decide how
 * much of each level to read.
 */
#include "gpu/shaders/texture_hash.h"

#include "gpu/xxh3.h"

uint64_t TextureLevelSpan(const TextureLayout& layout, const TextureLevel& level) {
  if (layout.dimension == kTexture3D) {
    // Tiled volumes are stored in groups of four slices, so a depth of 3 occupies 4.
    const uint32_t depth = layout.tiled ? (layout.depth + 3) & ~3u : layout.depth;
    return uint64_t{layout.slice_bytes} * depth;
  }
  return uint64_t{level.size} * (layout.stacked ? layout.depth : layout.faces);
}

uint64_t HashTextureData(const PhysicalMemory& memory, const TextureLayout& layout) {
  XXH3_state_t state;
  XXH3_64bits_reset(&state);
  for (size_t i = 0; i < layout.levels.size(); ++i) {
    const TextureLevel& level = layout.levels[i];
    // Comparing with just the previous level suffices because packed levels follow one another.
    if (i > 0 && level.address == layout.levels[i - 1].address) continue;
    const uint64_t span = TextureLevelSpan(layout, level);
    if (span == 0 || span > 0xFFFFFFFFull) continue;
    const uint8_t* p = memory.Map(level.address, static_cast<uint32_t>(span));
    if (p == nullptr) continue;
    XXH3_64bits_update(&state, p, span);
  }
  return XXH3_64bits_digest(&state);
}
