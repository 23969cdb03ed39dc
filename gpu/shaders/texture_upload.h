// The CPU half of a texture upload: each level and face of a guest texture
// untiled, swapped and converted into the frame's upload buffer, with the
// copy footprints the device side then records (buffer to texture).
#pragma once
#include <cstdint>
#include <vector>

#include "gpu/frame_upload.h"
#include "gpu/host_format.h"
#include "gpu/physical_memory.h"
#include "gpu/shaders/texture_layout.h"

// One filled block of the upload buffer and where it goes.
struct TextureUploadCopy {
  uint64_t offset = 0;  // in the upload buffer, 512-byte aligned
  HostFormat format = HostFormat::Unknown;
  uint32_t width = 0;   // texels (4 x blocks for compressed formats)
  uint32_t height = 0;
  uint32_t depth = 1;   // layers or slices in the block
  uint32_t row_pitch = 0;  // bytes, 256-byte aligned
  uint32_t level = 0;
  uint32_t slice = 0;   // array slice (cube face)
};

// Fills the upload buffer for every host level (stopping, with success, at
// the first level whose memory does not map) and appends one copy per block.
// False only when the upload buffer is full or not mapped ("upload buffer
// full" once per frame); blocks filled before that stay in `copies`.
bool PrepareTextureUpload(const PhysicalMemory& memory, const TextureLayout& layout,
                          UploadArena& arena, std::vector<TextureUploadCopy>& copies);

// One level region (M x N blocks of L layers) into dst rows of row_pitch
// bytes; src_span bytes are readable from src. Exposed for tests and benchmarks.
struct TextureRegion {
  uint32_t blocks_wide = 0;  // M
  uint32_t blocks_high = 0;  // N
  uint32_t layers = 1;       // L
  uint64_t layer_stride = 0;
  uint32_t row_pitch = 0;    // bytes per output row
};
void FillTextureRegion(const TextureLayout& layout, const TextureLevel& level, const uint8_t* src,
                       uint64_t src_span, const TextureRegion& region, uint8_t* dst);
