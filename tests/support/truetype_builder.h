// Small TrueType fonts for tests of the star glyph: the six tables 'head',
// 'hhea', 'hmtx', 'cmap', 'loca' and 'glyf' (any of them left out), cmap
// subtables of format 4 with idDelta and glyphIdArray segments (or another
// format word), any platform, glyph slots of chosen lengths with short or
// long 'loca' offsets, and a glyph header with a chosen yMax for the H.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace testkit {

struct TtSegment {
  uint16_t start, end;
  int16_t delta = 0;
  std::vector<uint16_t> glyph_ids;  // empty: idRangeOffset 0; else one per code start..end
};

struct TtSubtable {
  uint16_t platform = 3, encoding = 1;
  uint16_t format = 4;  // any other value: only the format word and zeros
  std::vector<TtSegment> segments;
};

struct TtFontShape {
  uint32_t signature = 0x00010000;
  bool long_loca = true;
  std::vector<uint32_t> slot_lengths;  // each glyph's slot in 'glyf' (even for short offsets)
  uint16_t h_glyph = 1;                // its slot begins with a glyph header
  int16_t h_y_max = 1000;
  uint16_t number_of_hmetrics = 0;     // 0: one per glyph
  std::vector<TtSubtable> cmap;
  std::vector<std::string> tables = {"head", "hhea", "hmtx", "cmap", "loca", "glyf"};
};

struct TtFont {
  std::vector<uint8_t> bytes;
  uint32_t glyf = 0, hmtx = 0;        // table offsets (0: left out)
  std::vector<uint32_t> slot_at;      // font offset of each glyph's slot
};

// Slots are filled with 0xA5 bytes (the H slot after its header).
TtFont BuildTrueTypeFont(const TtFontShape& shape);

}  // namespace testkit
