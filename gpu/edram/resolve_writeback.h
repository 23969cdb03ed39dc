// Resolved 8_8_8_8 rectangles written back to guest memory: each 32-bit
// texel of the host readback copy has red and blue exchanged when the copy
// asks for it, is byte-swapped by the copy's endian mode and lands at its
// 2D-tiled place in the destination.
#pragma once
#include <cstdint>
#include <vector>

#include "gpu/edram/resolve_fingerprint.h"
#include "gpu/physical_memory.h"

struct ResolveScatter {
  uint32_t target_width = 0;  // texels
  uint32_t byte_size = 0;     // tiled size of the destination
  uint32_t x = 0;             // rectangle in the target
  uint32_t y = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t row_length = 0;  // texels per row of the readback copy
  uint32_t dest_info = 0;   // RB_COPY_DEST_INFO: bits 0-1 endian mode, bit 24 red/blue
};

// Scatters the rectangle from `texels` (height rows of row_length 32-bit
// texels) into `dest` (the destination's first byte). Texels that would land
// at or past byte_size are left out.
void ScatterResolveTexels(const uint8_t* texels, uint8_t* dest, const ResolveScatter& s);

// The guest side of a write-back once the readback copy is mapped: writes
// the texels when the destination maps contiguously, then refreshes the
// target's region fingerprint and the fingerprints of its rectangles that
// overlap the written one. Counts the write-back (and logs every 1000th)
// either way. Answers whether guest memory was written.
bool WriteResolveToGuest(const PhysicalMemory& memory, uint32_t address, const uint8_t* texels,
                         const ResolveScatter& s, uint64_t& region_fingerprint,
                         std::vector<ResolveRect>& rects);

// Counts a write-back that wrote nothing (unmapped destination, lost device,
// unmapped readback) the same way.
void CountResolveWriteBack(uint32_t address, uint32_t width, uint32_t height);
uint32_t ResolveWriteBacksPerformed();
