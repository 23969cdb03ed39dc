// Which rows of which surfaces an EDRAM clear reaches: the cleared range is
// worked out in EDRAM tiles and mapped into each surface's own geometry.
#pragma once
#include <cstdint>
#include <optional>

#include "gpu/edram/clear_values.h"

// Tiles [first_tile, end_tile) of a clear.
struct EdramTileRange {
  uint32_t first_tile = 0;
  uint32_t end_tile = 0;
};

EdramTileRange EdramClearTiles(uint32_t base_tile, uint32_t pitch, uint32_t msaa_mode, bool wide,
                               uint32_t top_row, uint32_t bottom_row);

// A surface as the clear sees it.
struct EdramSurfaceGeometry {
  uint32_t base_tile = 0;
  uint32_t width = 0;   // pitch in pixels
  uint32_t height = 0;  // rows allocated
  uint32_t msaa_mode = 0;
  bool wide = false;
};

struct EdramRowRange {
  uint32_t top = 0;
  uint32_t bottom = 0;  // exclusive
};

// Pixel rows of the surface that the cleared tiles cover; false when none.
// min_top keeps a surface of a merged scene from being cleared above the
// first strip's bottom (0 otherwise).
bool EdramClearRows(const EdramTileRange& cleared, const EdramSurfaceGeometry& surface,
                    uint32_t min_top, EdramRowRange& rows);

// The colour a colour clear gives one surface it reaches: the packed value
// converted into the surface's own EDRAM format when a packed value is given,
// the surface's format differs from the cleared one and the surface is not
// wide; otherwise the given colour.
ClearColour EdramClearColourFor(const ClearColour& colour, std::optional<uint32_t> packed,
                                uint32_t cleared_format, uint32_t surface_format,
                                bool surface_wide);
