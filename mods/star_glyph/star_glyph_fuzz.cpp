// DrawStarGlyph and GlyphForCode on any bytes as a font, held in a vector of
// exactly its size, so a read or write past it is found; a patched font
// patches again to the same bytes.
#include <cstddef>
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
  const std::vector<uint8_t> once = font;
  if (!mods::DrawStarGlyph(font.data(), font.size()) || font != once) __builtin_trap();
  return 0;
}
