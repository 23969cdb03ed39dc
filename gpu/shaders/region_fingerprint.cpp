/*
 * Copies sixteen samples into one stack buffer so that a single hash call covers them, at the same
 * cost for every region size.
 */
#include "gpu/shaders/region_fingerprint.h"

#include <cstring>

#include "gpu/xxh3.h"

uint64_t FingerprintRegion(const PhysicalMemory& memory, uint32_t physical, uint32_t size) {
  if (size < 64) return 0;
  const uint8_t* base = memory.Map(physical, size);
  if (base == nullptr) return 0;
  uint8_t samples[16 * 64];
  // The product needs 64 bits, since 15 * (size - 64) passes 32 bits for regions above about 286
  // million bytes.
  for (uint64_t k = 0; k < 16; ++k)
    std::memcpy(samples + k * 64, base + k * (uint64_t{size} - 64) / 15, 64);
  return XXH3_64bits(samples, sizeof samples);
}
