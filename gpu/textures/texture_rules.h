// The texture cache's arithmetic: cache keys that ignore the sampler
// fields, which textures resolves may draw into, when a full content check
// can be skipped, the component mapping of a view, the idle limits of
// eviction and the description kept for the change report.
#pragma once
#include <cstdint>

#include "gpu/shaders/texture_fetch.h"

// XXH3-64 of the fetch constant with clamp, filter, border, anisotropy and
// LOD-bias fields masked out, so constants differing only there share a texture.
uint64_t TextureKey(const TextureFetchConstant& fetch);

// A tiled 8_8_8_8 2D texture with mips: resolves may draw its levels.
bool IsDrawnCandidate(const TextureFetchFields& f);

// Whether the resolve-view path applies: a plain 2D texture, not stacked,
// not DXT1/3/5 and not a candidate.
bool TakesResolveView(const TextureFetchFields& f);

// The descriptor heap of a texture: 1 for 3D or stacked, 2 for a cube, else 0.
uint32_t TextureHeap(const TextureFetchFields& f);

// The four selectors of a view (x, y, z, w): 0-3 a channel of the texture,
// 4 zero, 5 one. swizzle is word 3 bits 1-12; swapped exchanges the red and
// blue selectors (0 and 2) first.
struct ViewSelectors {
  uint32_t s[4];
};
ViewSelectors ViewSelectorsOf(uint32_t swizzle, bool swapped);

struct FullCheckInputs {
  uint32_t change_count = 0;
  bool drawn = false;
  uint32_t level0_size = 0;  // bytes
  uint32_t unchanged_count = 0;
  bool fingerprint_equal = false;
  uint32_t slot = 0;
  uint32_t frame = 0;
};
// True when the full hash of a cached texture can be skipped this frame:
// stable for 61 checks, fingerprint unchanged, not on its one frame in eight,
// and never changed before (or changed but larger than 2 MiB), not drawn.
bool SkipFullCheck(const FullCheckInputs& in);

// Idle limit in frames (0 = no eviction) of a heap from its slots in use.
// Heap 0 by its capacity; heaps 1 and 2 by fixed counts.
uint32_t EvictionIdleLimit(uint32_t heap, uint32_t in_use, uint32_t capacity);

// levels << 40 | dimension << 48 | format << 32 | width << 16 | height.
uint64_t TextureDescription(uint32_t levels, uint32_t dimension, uint32_t format, uint32_t width,
                            uint32_t height);
