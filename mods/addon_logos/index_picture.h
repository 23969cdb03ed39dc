// The 128 x 128 palette-index logos of the 2007 edition, enlarged to the
// 512 x 512 logo size. Each output pixel keeps the two palette indices that
// cover it most and the share of the first, so that the palette (whose
// colours change with the school) is applied afterwards with smooth edges.
#pragma once
#include <cstdint>
#include <vector>

namespace mods {

struct IndexPicture {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> primary;    // palette index, rows from the top
  std::vector<uint8_t> secondary;  // palette index
  std::vector<uint8_t> weight;     // share of the primary, 0 .. 255
  bool empty() const { return primary.empty(); }
};

constexpr uint32_t kLogoPaletteEntries = 16;
constexpr uint32_t kLogoPaletteBytes = kLogoPaletteEntries * 4;  // red, green, blue, alpha

// Four times larger: each output pixel takes 16 sub-samples, each voting for
// the palette index of largest cubic B-spline weight over the 4 x 4 source
// pixels around it. Indices are taken modulo 16. Empty for a source smaller
// than width x height or sizes other than 1 .. 1024.
IndexPicture UpscaleIndexPicture(const uint8_t* indices, int32_t width, int32_t height);

// The RGBA picture of an index picture through a 16-entry palette.
std::vector<uint8_t> ApplyLogoPalette(const IndexPicture& picture, const uint8_t palette[kLogoPaletteBytes]);

}  // namespace mods
