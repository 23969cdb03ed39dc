// GlyphForCode: the format-4 lookup of the TrueType 'cmap' table. Encoding
// records are tried in order (platform 1 skipped); in a subtable the first
// segment whose end code reaches the code decides, and a zero entry of the
// glyph-id array means no glyph at all. A subtable with a field outside the
// font gives nothing.
#include "mods/star_glyph/font_reader.h"
#include "mods/star_glyph/star_glyph.h"

namespace mods {

namespace {

constexpr uint32_t kMissing = 0xFFFFFFFFu;  // this subtable gives no glyph

// The glyph of the code in the format-4 subtable at `table`, 0 for "none,
// stop", kMissing for "try the next subtable".
uint32_t LookUpFormat4(const FontReader& font, uint64_t table, uint32_t code) {
  uint32_t format, seg_x2;
  if (!font.U16(table, format) || format != 4 || !font.U16(table + 6, seg_x2)) return kMissing;
  const uint64_t ends = table + 14, starts = ends + seg_x2 + 2, deltas = starts + seg_x2,
                 ranges = deltas + seg_x2;
  for (uint32_t i = 0; 2 * i < seg_x2; ++i) {
    uint32_t end;
    if (!font.U16(ends + 2 * i, end)) return kMissing;
    if (end < code) continue;
    uint32_t start, delta, range;
    if (!font.U16(starts + 2 * i, start) || !font.U16(deltas + 2 * i, delta) ||
        !font.U16(ranges + 2 * i, range)) {
      return kMissing;
    }
    if (code < start) return kMissing;
    if (range == 0) return (code + delta) & 0xFFFF;
    uint32_t entry;
    if (!font.U16(ranges + 2 * i + range + 2 * uint64_t{code - start}, entry)) return kMissing;
    return entry == 0 ? 0 : (entry + delta) & 0xFFFF;
  }
  return kMissing;
}

}  // namespace

uint32_t GlyphForCode(const uint8_t* bytes, size_t size, uint32_t cmap, uint32_t code) {
  const FontReader font(bytes, size);
  uint32_t records;
  if (!font.U16(uint64_t{cmap} + 2, records)) return 0;
  for (uint32_t r = 0; r < records; ++r) {
    const uint64_t record = uint64_t{cmap} + 4 + 8 * uint64_t{r};
    uint32_t platform, offset;
    if (!font.U16(record, platform) || !font.U32(record + 4, offset)) return 0;
    if (platform == 1) continue;
    const uint32_t glyph = LookUpFormat4(font, uint64_t{cmap} + offset, code);
    if (glyph != kMissing) return glyph;
  }
  return 0;
}

}  // namespace mods
