/*
 * Turns raw surface registers into a surface description with a 64-bit key. DescribeEdramSurface
 * decodes the fields, folds equivalent colour formats and then derives width, host format, key and
 * row count from the folded format. EdramTilesPerRow supplies the tile arithmetic for the same
 * pitch and MSAA fields.
 */
#include "gpu/edram/edram_surface_key.h"

#include <algorithm>

#include "gpu/edram/edram_registers.h"

uint32_t FoldColourFormat(uint32_t f) {
  switch (f) {
    case 1:
      return 0;
    case 10:
      return 2;
    case 12:
      return 3;
    default:
      return f;
  }
}

bool EdramFormatWide(uint32_t f) { return f == 5 || f == 7 || f == 15; }

HostFormat EdramHostFormat(uint32_t f, bool depth) {
  if (depth) return HostFormat::R32G8X24_TYPELESS;
  switch (f) {
    case 0:
      return HostFormat::R8G8B8A8_UNORM;
    case 2:
      return HostFormat::R16G16B16A16_UNORM;
    case 4:
    case 6:
      return HostFormat::R16G16_FLOAT;
    case 14:
      return HostFormat::R32_FLOAT;
    case 15:
      return HostFormat::R32G32_FLOAT;
    default:  // 3, 5, 7 and every unknown format
      return HostFormat::R16G16B16A16_FLOAT;
  }
}

uint32_t EdramSurfaceRows(uint32_t rows) {
  // Rounds up to 16 rows, in 64 bits so that the addition cannot wrap: 721 gives 736, 0 gives 16.
  const uint64_t rounded = (uint64_t{rows} + 15) & ~uint64_t{15};
  return static_cast<uint32_t>(std::clamp<uint64_t>(rounded, 16, 4096));
}

uint64_t EdramSurfaceKey(uint32_t base_tile, uint32_t format, uint32_t pitch, bool depth,
                         uint32_t msaa_mode) {
  // Bits 0-11 base, 12-15 format, 16-31 pitch, 32 depth, 33-34 MSAA mode. The masks keep a large
  // argument out of its neighbour's bits.
  return uint64_t{base_tile & 0xFFF} | uint64_t{format & 0xF} << 12 |
         uint64_t{pitch & 0xFFFF} << 16 | uint64_t{depth ? 1u : 0u} << 32 |
         uint64_t{msaa_mode & 3} << 33;
}

bool DescribeEdramSurface(uint32_t surface_info, uint32_t info, bool depth, uint32_t rows,
                          EdramSurfaceRequest& out) {
  const uint32_t pitch = SurfacePitch(surface_info);
  // On this early return out is left untouched.
  if (pitch == 0) return false;
  out = {};
  out.pitch = pitch;
  out.msaa_mode = SurfaceMsaaMode(surface_info);
  out.base_tile = info & 0xFFF;
  out.depth = depth;
  // A depth format is one bit wide, a colour format four. Folding comes before the key, so formats
  // 0 and 1 at the same place share one key.
  out.key_format = depth ? (info >> 16) & 1 : FoldColourFormat((info >> 16) & 0xF);
  out.edram_format = depth ? 0 : out.key_format;
  out.wide = !depth && EdramFormatWide(out.edram_format);
  out.host_format = EdramHostFormat(out.edram_format, depth);
  out.key = EdramSurfaceKey(out.base_tile, out.key_format, pitch, depth, out.msaa_mode);
  // The row count is not part of the key, so requests of different heights can carry the same key.
  out.rows_wanted = EdramSurfaceRows(rows);
  return true;
}

uint32_t EdramTilesPerRow(uint32_t pitch, uint32_t msaa_mode, bool wide) {
  // Only mode 2 doubles the samples across: pitch 1280 then needs 32 tiles, or 64 when wide.
  const uint32_t samples = msaa_mode == 2 ? pitch * 2 : pitch;
  const uint32_t tile_width = wide ? 40 : 80;
  return (samples + tile_width - 1) / tile_width;
}
