// DrawStarGlyph: qualifies the font (signature, the six tables, the glyphs
// of 164 and H, the star's slot and metrics entry, the height of H), then
// writes a ten-point star outline, all points on the curve, into the slot of
// glyph 164 and its advance width and left side bearing into 'hmtx'.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "mods/star_glyph/font_reader.h"
#include "mods/star_glyph/star_glyph.h"

namespace mods {

namespace {

struct Tables {
  uint32_t head = 0, cmap = 0, loca = 0, glyf = 0, hhea = 0, hmtx = 0;
};

bool FindTables(const FontReader& font, Tables& t) {
  uint32_t signature, count;
  if (!font.U32(0, signature) || (signature != 0x00010000u && signature != 0x74727565u)) return false;
  if (!font.U16(4, count)) return false;
  struct Wanted {
    const char* tag;
    uint32_t* offset;
  } wanted[] = {{"head", &t.head}, {"cmap", &t.cmap}, {"loca", &t.loca},
                {"glyf", &t.glyf}, {"hhea", &t.hhea}, {"hmtx", &t.hmtx}};
  for (const Wanted& w : wanted) {
    const uint32_t tag = uint32_t(w.tag[0]) << 24 | uint32_t(w.tag[1]) << 16 | uint32_t(w.tag[2]) << 8 | w.tag[3];
    for (uint32_t i = 0; i < count; ++i) {
      uint32_t entry_tag;
      if (!font.U32(12 + 16 * uint64_t{i}, entry_tag)) return false;
      if (entry_tag != tag) continue;
      if (!font.U32(12 + 16 * uint64_t{i} + 8, *w.offset)) return false;
      break;
    }
    if (*w.offset == 0) return false;
  }
  return true;
}

// Byte offset of glyph g in 'glyf' (short offsets are halved words).
bool LocaEntry(const FontReader& font, const Tables& t, bool long_offsets, uint32_t g, uint64_t& out) {
  uint32_t v;
  if (long_offsets) {
    if (!font.U32(uint64_t{t.loca} + 4 * uint64_t{g}, v)) return false;
    out = v;
  } else {
    if (!font.U16(uint64_t{t.loca} + 2 * uint64_t{g}, v)) return false;
    out = 2 * uint64_t{v};
  }
  return true;
}

void Put16(uint8_t* at, int32_t v) {
  at[0] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> 8);
  at[1] = static_cast<uint8_t>(v);
}

}  // namespace

bool DrawStarGlyph(uint8_t* bytes, size_t size) {
  const FontReader font(bytes, size);
  Tables t;
  if (!FindTables(font, t)) return false;
  const uint32_t s = GlyphForCode(bytes, size, t.cmap, kStarCode);
  const uint32_t h = GlyphForCode(bytes, size, t.cmap, 'H');
  uint32_t metrics_count;
  if (s == 0 || h == 0 || !font.U16(uint64_t{t.hhea} + 34, metrics_count) || s >= metrics_count) return false;
  int32_t loca_format;
  if (!font.I16(uint64_t{t.head} + 50, loca_format)) return false;
  const bool long_offsets = loca_format != 0;
  uint64_t from, to, h_at;
  if (!LocaEntry(font, t, long_offsets, s, from) || !LocaEntry(font, t, long_offsets, s + 1, to)) return false;
  if (to < from || to - from < kStarGlyphBytes || to - from > 65536) return false;
  const uint64_t start = uint64_t{t.glyf} + from, length = to - from;
  const uint64_t metrics = uint64_t{t.hmtx} + 4 * uint64_t{s};
  if (!font.Holds(start, length) || !font.Holds(metrics, 4)) return false;
  int32_t cap;
  if (!LocaEntry(font, t, long_offsets, h, h_at) || !font.I16(uint64_t{t.glyf} + h_at + 8, cap) || cap <= 0) {
    return false;
  }

  const double pi = 3.14159265358979, hc = cap;
  const double radius = 0.62 * hc, cx = 0.951 * radius + 0.08 * hc, cy = 0.47 * hc;
  int32_t x[10], y[10];
  for (int k = 0; k < 10; ++k) {
    const double theta = pi * k / 5, r = k % 2 == 0 ? radius : 0.42 * radius;
    x[k] = std::max(0, static_cast<int32_t>(cx + r * std::sin(theta) + 0.5));
    y[k] = static_cast<int32_t>(std::floor(cy + r * std::cos(theta) + 0.5));
  }
  const int32_t x_min = *std::min_element(x, x + 10), x_max = *std::max_element(x, x + 10);
  const int32_t y_min = *std::min_element(y, y + 10), y_max = *std::max_element(y, y + 10);

  uint8_t* glyph = bytes + start;
  std::memset(glyph, 0, length);
  Put16(glyph + 0, 1);  // one contour
  Put16(glyph + 2, x_min);
  Put16(glyph + 4, y_min);
  Put16(glyph + 6, x_max);
  Put16(glyph + 8, y_max);
  Put16(glyph + 10, 9);   // the contour ends at point 9
  Put16(glyph + 12, 0);   // no instructions
  glyph[14] = 0x09;       // on the curve, repeated: 16-bit x and y deltas
  glyph[15] = 9;          // for nine more points
  for (int k = 0; k < 10; ++k) {
    Put16(glyph + 16 + 2 * k, k == 0 ? x[0] : x[k] - x[k - 1]);
    Put16(glyph + 36 + 2 * k, k == 0 ? y[0] : y[k] - y[k - 1]);
  }
  Put16(bytes + metrics, static_cast<int32_t>(2 * cx));  // advance width
  Put16(bytes + metrics + 2, x_min);                     // left side bearing
  return true;
}

}  // namespace mods
