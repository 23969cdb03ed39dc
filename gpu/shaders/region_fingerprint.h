// The renderer's cheap check of whether guest memory changed: 16 samples of
// 64 bytes spread over the region, hashed.
#pragma once
#include <cstdint>

#include "gpu/physical_memory.h"

// XXH3-64 of 16 samples of 64 bytes at offsets floor(k * (size - 64) / 15),
// k = 0..15; 0 when size is below 64 or the region does not map.
uint64_t FingerprintRegion(const PhysicalMemory& memory, uint32_t physical, uint32_t size);
