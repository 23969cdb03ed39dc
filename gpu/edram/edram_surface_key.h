// Which host surface stands for a region of EDRAM: formats, keys, sizes.
#pragma once
#include <cstdint>

#include "gpu/host_format.h"

// Colour formats with aliases folded: 1 -> 0, 10 -> 2, 12 -> 3.
uint32_t FoldColourFormat(uint32_t colour_format);

// 64-bit colour formats (5, 7, 15): EDRAM tiles of 40 samples, not 80.
bool EdramFormatWide(uint32_t edram_format);

// Host format of a colour surface by folded EDRAM format, or of a depth one.
HostFormat EdramHostFormat(uint32_t edram_format, bool depth);

// Rows allocated for a request: rounded up to 16, at least 16, at most 4096.
uint32_t EdramSurfaceRows(uint32_t rows);

// Key: base tile bits 0-11, format bits 12-15, pitch bits 16-31, depth bit
// 32, MSAA mode bits 33-34.
uint64_t EdramSurfaceKey(uint32_t base_tile, uint32_t format, uint32_t pitch, bool depth,
                         uint32_t msaa_mode);

// What GetEdramSurface needs from the registers for one request.
struct EdramSurfaceRequest {
  uint64_t key = 0;
  uint32_t base_tile = 0;
  uint32_t key_format = 0;    // folded colour format, or the depth format
  uint32_t edram_format = 0;  // folded colour format; 0 for depth
  uint32_t pitch = 0;
  uint32_t msaa_mode = 0;
  bool depth = false;
  bool wide = false;
  HostFormat host_format = HostFormat::Unknown;
  uint32_t rows_wanted = 0;
};

// False when the surface pitch is 0 (no surface).
bool DescribeEdramSurface(uint32_t surface_info, uint32_t info, bool depth, uint32_t rows,
                          EdramSurfaceRequest& out);

// EDRAM tiles per tile row of a surface (pitch doubled in MSAA mode 2).
uint32_t EdramTilesPerRow(uint32_t pitch, uint32_t msaa_mode, bool wide);
