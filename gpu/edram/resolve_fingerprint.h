// Resolved rectangles and their fingerprints: 16 texels on a 4 x 4 grid over
// the rectangle, read from the tiled destination in guest memory.
#pragma once
#include <cstdint>
#include <vector>

#include "gpu/physical_memory.h"

struct ResolveRect {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  uint64_t sequence = 0;     // from a run-wide counter
  uint64_t fingerprint = 0;  // ResolveFingerprint at the time of the resolve
};

// XXH3-64 of the 16 sampled 4-byte texels (0 for an unmapped one) of the
// rectangle in a 4-byte tiled target of width `width` at `address`.
uint64_t ResolveFingerprint(const PhysicalMemory& memory, uint32_t address, uint32_t width,
                            int32_t x, int32_t y, int32_t rect_width, int32_t rect_height);
inline uint64_t ResolveFingerprint(const PhysicalMemory& memory, uint32_t address,
                                   uint32_t width, const ResolveRect& r) {
  return ResolveFingerprint(memory, address, width, r.x, r.y, r.width, r.height);
}

// Rectangles overlap (each side's start inside the other's span, both ways).
bool ResolveRectsOverlap(int32_t x, int32_t y, int32_t width, int32_t height,
                         const ResolveRect& r);

// Keeps the rectangles whose fingerprint still matches guest memory (order kept).
void KeepMatchingRects(const PhysicalMemory& memory, uint32_t address, uint32_t width,
                       std::vector<ResolveRect>& rects);

// A new rectangle: every one lying inside it is removed, then it is appended.
void AddResolveRect(std::vector<ResolveRect>& rects, const ResolveRect& added);
