// Runs of whole DXT blocks decoded sixteen bytes at a time with SSSE3 byte
// shuffles, where the processor has them: the same texels as the block
// decoders of dxt_block.h, written as four rows of four.
#pragma once
#include <cstddef>
#include <cstdint>

namespace mods {

// Where a run's blocks come from and go: block i is read at
// src + i x its size and written at out + (offsets ? offsets[i] : 16 x i),
// its rows row_bytes apart.
struct DxtRun {
  const uint8_t* src = nullptr;
  size_t count = 0;
  const uint32_t* offsets = nullptr;
  uint8_t* out = nullptr;
  size_t row_bytes = 0;
};

// How the stored bytes become texels: the byte order (0-3) and the fetch
// swizzle (four 3-bit selectors).
struct DxtRunFormat {
  uint32_t format = 0;  // 18, 19 or 20
  uint32_t endian = 0;
  uint32_t swizzle = 0x688;
};

// True when this processor runs DecodeDxtRun.
bool DxtRunsAvailable();

// Decodes every block of the run. Only where DxtRunsAvailable().
void DecodeDxtRun(const DxtRunFormat& format, const DxtRun& run);

}  // namespace mods
