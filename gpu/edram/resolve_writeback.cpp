/*
 * Writes the texels of a resolve back into tiled guest memory, swapping red and blue and the byte
 * order as dest_info asks. WriteResolveToGuest maps the destination, scatters the rows, and then
 * refreshes the region fingerprint and those of the rectangles it touched. The scatter clips to
 * whole tile rows first, so the row loop needs no bounds checks of its own.
 */
#include "gpu/edram/resolve_writeback.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "gpu/edram/tiling_table.h"
#include "gpu/gpu_endian.h"
#include "gpu/shaders/region_fingerprint.h"
#include "runtime/log/log.h"

namespace {

std::atomic<uint32_t> g_write_backs{0};

// Red and blue are exchanged first, while the texel is still in host byte order; the endian swap
// then gives the order for guest memory.
inline uint32_t Transform(uint32_t v, bool swap_rb, uint32_t mode) {
  if (swap_rb) v = SwapRedBlue(v);
  return GpuEndianSwap(v, mode);
}


}  // namespace

namespace {

inline void StoreTexel(uint8_t* tile_row, const uint32_t* row_table, uint32_t gx, const uint8_t* src,
                       bool swap_rb, uint32_t mode) {
  uint32_t v;
  std::memcpy(&v, src, 4);
  v = Transform(v, swap_rb, mode);
  // The low five bits of gx pick the texel within the tile and the rest picks the tile: gx = 70 is
  // texel 6 of tile 2.
  std::memcpy(tile_row + row_table[gx & 31] + (gx / 32) * 4096, &v, 4);
}

// The rows of the rectangle with the mode fixed for the loop: texels up to
// the next tile boundary one by one, then whole tiles (the 32 texels of a
// tile row are eight runs of 16 contiguous bytes), then the rest.
template <uint32_t Mode, bool SwapRB>
void ScatterRows(const uint8_t* texels, uint8_t* dest, const ResolveScatter& s, uint32_t width,
                 uint32_t height, uint64_t tiles_per_row) {
  const TilingTableData& table = TilingTable(4);
  uint32_t chunk[32 * 8];
  // Holds the offset of every fourth texel only, since four texels of 4 bytes fill one 16-byte
  // run.
  for (uint32_t y = 0; y < 32; ++y)
    for (uint32_t c = 0; c < 8; ++c) chunk[y * 8 + c] = table.offsets[y * 32 + c * 4];
  for (uint32_t i = 0; i < height; ++i) {
    const uint32_t gy = s.y + i;
    const uint8_t* src = texels + uint64_t{i} * s.row_length * 4;
    const uint32_t* row_table = &table.offsets[(gy & 31) * 32];
    const uint32_t* row_chunks = &chunk[(gy & 31) * 8];
    uint8_t* tile_row = dest + tiles_per_row * (gy / 32) * 4096;
    uint32_t j = 0;
    // With s.x = 30 and a width of 70, this loop stores 2 texels, the next one two whole tiles,
    // and the last one the remaining 4.
    while (j < width && ((s.x + j) & 31) != 0) {
      StoreTexel(tile_row, row_table, s.x + j, src + j * 4, SwapRB, Mode);
      ++j;
    }
    for (; j + 32 <= width; j += 32) {
      uint8_t* tile = tile_row + uint64_t{(s.x + j) / 32} * 4096;
      const uint8_t* in = src + j * 4;
      for (uint32_t c = 0; c < 8; ++c) {
        uint64_t a, b;
        std::memcpy(&a, in + c * 16, 8);
        std::memcpy(&b, in + c * 16 + 8, 8);
        a = TransformPairT<Mode, SwapRB>(a);
        b = TransformPairT<Mode, SwapRB>(b);
        std::memcpy(tile + row_chunks[c], &a, 8);
        std::memcpy(tile + row_chunks[c] + 8, &b, 8);
      }
    }
    for (; j < width; ++j) StoreTexel(tile_row, row_table, s.x + j, src + j * 4, SwapRB, Mode);
  }
}

}  // namespace

void ScatterResolveTexels(const uint8_t* texels, uint8_t* dest, const ResolveScatter& s) {
  const bool swap_rb = (s.dest_info >> 24) & 1;
  const uint32_t mode = s.dest_info & 3;
  const uint64_t tiles_per_row = (uint64_t{s.target_width} + 31) / 32;
  // Keep every store inside the destination: whole tile rows that fit.
  const uint64_t tile_row_bytes = tiles_per_row * 4096;
  // A partial tile row at the end is left out: 10 tiles at 4 a row give 2 tile rows, or 64 rows. A
  // target width of 0 gives none.
  const uint64_t tile_rows = tile_row_bytes ? s.byte_size / tile_row_bytes : 0;
  const uint64_t max_rows = tile_rows * 32;
  const uint64_t max_cols = tiles_per_row * 32;
  // This has to come before the clipping, where the unsigned differences would otherwise wrap to
  // huge sizes.
  if (s.y >= max_rows || s.x >= max_cols) return;
  const uint32_t height = static_cast<uint32_t>(std::min<uint64_t>(s.height, max_rows - s.y));
  const uint32_t width = static_cast<uint32_t>(std::min<uint64_t>(s.width, max_cols - s.x));

  // Mode and swap become template arguments once per call, so the loops do not test them for each
  // texel.
  DispatchEndian(mode, swap_rb, [&]<uint32_t M, bool R>() {
    ScatterRows<M, R>(texels, dest, s, width, height, tiles_per_row);
  });
}

void CountResolveWriteBack(uint32_t address, uint32_t width, uint32_t height) {
  const uint32_t before = g_write_backs.fetch_add(1);
  // fetch_add returns the count before this call, so calls 1, 1001, 2001 and so on are logged.
  if (before % 1000 == 0)
    Log("host render: %u resolves written to guest memory (%08X, %ux%u)", before + 1, address,
        width, height);
}

uint32_t ResolveWriteBacksPerformed() { return g_write_backs.load(); }

bool WriteResolveToGuest(const PhysicalMemory& memory, uint32_t address, const uint8_t* texels,
                         const ResolveScatter& s, uint64_t& region_fingerprint,
                         std::vector<ResolveRect>& rects) {
  uint8_t* dest = texels != nullptr ? memory.Map(address, s.byte_size) : nullptr;
  if (dest != nullptr) {
    ScatterResolveTexels(texels, dest, s);
    // Both kinds of fingerprint are taken after the scatter, so they describe the new bytes.
    region_fingerprint = FingerprintRegion(memory, address, s.byte_size);
    const int32_t x = static_cast<int32_t>(s.x), y = static_cast<int32_t>(s.y);
    const int32_t w = static_cast<int32_t>(s.width), h = static_cast<int32_t>(s.height);
    // Without this, KeepMatchingRects would take our own write for a foreign change and drop these
    // rectangles.
    for (ResolveRect& r : rects)
      if (ResolveRectsOverlap(x, y, w, h, r))
        r.fingerprint = ResolveFingerprint(memory, address, s.target_width, r);
  }
  CountResolveWriteBack(address, s.width, s.height);
  return dest != nullptr;
}
