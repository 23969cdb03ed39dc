/*
 * Samples resolved rectangles from guest memory and keeps a list of them up to date. A rectangle
 * stores its hash when it is resolved; KeepMatchingRects later hashes the same texels again and
 * drops the rectangle if they changed. A change between the sampled texels goes unnoticed.
 */
#include "gpu/edram/resolve_fingerprint.h"

#include <algorithm>
#include <cstring>

#include "gpu/edram/tiling_table.h"
#include "gpu/xxh3.h"

uint64_t ResolveFingerprint(const PhysicalMemory& memory, uint32_t address, uint32_t width,
                            int32_t x, int32_t y, int32_t rw, int32_t rh) {
  const TilingTableData& table = TilingTable(4);
  uint32_t samples[16];
  for (int32_t i = 0; i < 16; ++i) {
    // The grid includes the first and last row and column: 40 texels from 8 on are sampled at 8,
    // 21, 34 and 47.
    const int32_t row = y + (rh - 1) * (i / 4) / 3;
    const int32_t column = x + (rw - 1) * (i % 4) / 3;
    samples[i] = 0;
    if (row < 0 || column < 0) continue;
    const uint64_t at = address + TiledTexelOffset(table, static_cast<uint32_t>(column),
                                                   static_cast<uint32_t>(row), width);
    // 0xFFFFFFFC is the last address at which four bytes still fit in 32 bits.
    if (at > 0xFFFFFFFCull) continue;
    if (const uint8_t* p = memory.Map(static_cast<uint32_t>(at), 4)) std::memcpy(&samples[i], p, 4);
  }
  return XXH3_64bits(samples, sizeof samples);
}

bool ResolveRectsOverlap(int32_t x, int32_t y, int32_t width, int32_t height,
                         const ResolveRect& r) {
  // Spans are half-open, so rectangles that only touch do not overlap.
  const bool h = (x <= r.x && r.x < x + width) || (r.x <= x && x < r.x + r.width);
  const bool v = (y <= r.y && r.y < y + height) || (r.y <= y && y < r.y + r.height);
  return h && v;
}

void KeepMatchingRects(const PhysicalMemory& memory, uint32_t address, uint32_t width,
                       std::vector<ResolveRect>& rects) {
  rects.erase(std::remove_if(rects.begin(), rects.end(),
                             [&](const ResolveRect& r) {
                               return ResolveFingerprint(memory, address, width, r) !=
                                      r.fingerprint;
                             }),
              rects.end());
}

void AddResolveRect(std::vector<ResolveRect>& rects, const ResolveRect& added) {
  // An equal rectangle counts as inside, so resolving the same area again leaves one entry.
  // Removal comes before the append, or the new entry would remove itself.
  rects.erase(std::remove_if(rects.begin(), rects.end(),
                             [&](const ResolveRect& r) {
                               return r.x >= added.x && r.y >= added.y &&
                                      r.x + r.width <= added.x + added.width &&
                                      r.y + r.height <= added.y + added.height;
                             }),
              rects.end());
  rects.push_back(added);
}
