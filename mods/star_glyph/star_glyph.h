// Drawing a five-pointed star into a TrueType font in place: the glyph of
// the character code 164 becomes a star as tall as the capital H, with its
// advance width and left side bearing. Every read is bounded by the font's
// length; a font that doesn't qualify is left as it was.
#pragma once
#include <cstddef>
#include <cstdint>

namespace mods {

constexpr uint32_t kStarCode = 164;  // U+00A4
constexpr uint32_t kStarGlyphBytes = 56;

// The glyph of `code` by the format-4 subtables of the 'cmap' table at byte
// `cmap` (platform 1 skipped); 0 when there is none.
uint32_t GlyphForCode(const uint8_t* font, size_t size, uint32_t cmap, uint32_t code);

// Writes the star over the glyph of code 164; false (font unchanged) when
// the font doesn't qualify.
bool DrawStarGlyph(uint8_t* font, size_t size);

}  // namespace mods
