/*
 * Works out which tiles a clear covers and translates them back into pixel rows of a surface that
 * may have another pitch, sample mode or base. EdramClearTiles makes the range that EdramClearRows
 * takes, and EdramClearColourFor picks the colour for a surface.
 */
#include "gpu/edram/edram_clear.h"

#include <algorithm>

#include "gpu/edram/edram_surface_key.h"

EdramTileRange EdramClearTiles(uint32_t base_tile, uint32_t pitch, uint32_t msaa_mode, bool wide,
                               uint32_t top_row, uint32_t bottom_row) {
  const uint32_t tiles_per_row = EdramTilesPerRow(pitch, msaa_mode, wide);
  const uint32_t row_scale = msaa_mode != 0 ? 2 : 1;
  const uint64_t top_samples = uint64_t{top_row} * row_scale;
  const uint64_t bottom_samples = uint64_t{bottom_row} * row_scale;
  EdramTileRange r;
  // Top rounds down and bottom rounds up to tile rows of 16 sample rows. Pitch 1280 without MSAA
  // has 16 tiles per row, so rows 0 to 720 cover 45 * 16 = 720 tiles.
  r.first_tile = static_cast<uint32_t>(base_tile + (top_samples / 16) * tiles_per_row);
  r.end_tile = static_cast<uint32_t>(base_tile + ((bottom_samples + 15) / 16) * tiles_per_row);
  return r;
}

bool EdramClearRows(const EdramTileRange& cleared, const EdramSurfaceGeometry& s,
                    uint32_t min_top, EdramRowRange& rows) {
  const uint32_t t = EdramTilesPerRow(s.width, s.msaa_mode, s.wide);
  if (t == 0 || s.width == 0) return false;
  const uint32_t shift = s.msaa_mode != 0 ? 1 : 0;
  const uint64_t height_samples = uint64_t{s.height} << shift;
  const uint64_t end = s.base_tile + ((height_samples + 15) / 16) * t;
  // Both ranges exclude their end, so ranges that merely touch do not overlap.
  if (!(cleared.end_tile > s.base_tile && cleared.first_tile < end)) return false;
  uint64_t top = 0;
  if (cleared.first_tile > s.base_tile) top = (((cleared.first_tile - s.base_tile) / t) * 16) >> shift;
  // A partly cleared tile row counts in full: with 16 tiles per row and base 0, end_tile 20 has
  // last tile 19 in row 1, so bottom is 32.
  uint64_t bottom = ((((cleared.end_tile - 1 - s.base_tile) / t) + 1) * 16) >> shift;
  bottom = std::min<uint64_t>(bottom, s.height);
  top = std::max<uint64_t>(top, min_top);
  if (bottom <= top) return false;
  rows.top = static_cast<uint32_t>(top);
  rows.bottom = static_cast<uint32_t>(bottom);
  return true;
}

ClearColour EdramClearColourFor(const ClearColour& colour, std::optional<uint32_t> packed,
                                uint32_t cleared_format, uint32_t surface_format,
                                bool surface_wide) {
  // Wide surfaces keep the given colour because ConvertClearValue has no case for formats 5, 7 and
  // 15.
  if (packed && surface_format != cleared_format && !surface_wide)
    return ConvertClearValue(*packed, surface_format);
  return colour;
}
