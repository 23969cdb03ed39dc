// DrawStarGlyph and GlyphForCode on any bytes as a font, held in a vector of
// exactly its size, so a read or write past it is found; a font that doesn't
// qualify comes back unchanged, and a patched one can be patched again (not
// always to the same bytes: in a made-up font the star's slot may overlap the
// H or the tables it was measured by).
#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <vector>

#include "mods/star_glyph/star_glyph.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> font(data, data + size);
  for (uint32_t cmap : {0u, 12u, 28u}) mods::GlyphForCode(font.data(), font.size(), cmap, 164);
  if (!mods::DrawStarGlyph(font.data(), font.size())) {
    if (!std::equal(font.begin(), font.end(), data)) __builtin_trap();
    return 0;
  }
  mods::DrawStarGlyph(font.data(), font.size());
  return 0;
}
