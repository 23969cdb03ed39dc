// The star drawn into fonts of the tests' TrueType builder: the glyph bytes
// and metrics for a cap height of 1000, slot lengths, fonts that must stay
// as they were, and the cmap lookup's choices.
#include "mods/star_glyph/star_glyph.h"

#include <gtest/gtest.h>

#include "tests/support/truetype_builder.h"

namespace {

using testkit::BuildTrueTypeFont;
using testkit::TtFontShape;
using testkit::TtSegment;
using testkit::TtSubtable;

// Glyphs: 0 notdef, 1 H, 2 the star's slot, 3 another; 72 -> 1 and 164 -> 2
// by idDelta.
TtFontShape Plain(uint32_t star_slot = 56) {
  TtFontShape s;
  // Lengths are indexed by glyph number, so the third is the star's slot. Its default of 56 is the
  // smallest length DrawStarGlyph accepts.
  s.slot_lengths = {12, 20, star_slot, 16};
  s.h_glyph = 1;
  s.h_y_max = 1000;
  // A negative delta is read back as an unsigned word and the sum masked to 16 bits: for H, 72 +
  // 65465 = 65537, which becomes glyph 1.
  s.cmap = {TtSubtable{3, 1, 4, {TtSegment{72, 72, int16_t(1 - 72)}, TtSegment{164, 164, int16_t(2 - 164)}}}};
  return s;
}

uint32_t Be16(const std::vector<uint8_t>& b, size_t at) { return b[at] << 8 | b[at + 1]; }

// The star of a cap height of 1000: R 620, centre (669.62, 470).
const int kX[10] = {670, 823, 1259, 917, 1034, 670, 305, 422, 80, 517};
// Even points lie on the outer radius 620, odd ones on 0.42 of it, 260.4. Point 0 is 470 + 620 =
// 1090 and point 5 is 470 - 260.4, rounded to 210. Point 4 comes to about -31.6 and must round
// down to -32; a plain cast after adding 0.5 would give -31.
const int kY[10] = {1090, 681, 662, 390, -32, 210, -32, 390, 662, 681};

// Spells out the expected glyph apart from the code under test: 14 bytes of header words, 2 of
// flags, then 20 each for x and y, 56 in all.
std::vector<uint8_t> StarBytes() {
  std::vector<uint8_t> b;
  auto put = [&](int v) {
    b.push_back(static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8));
    b.push_back(static_cast<uint8_t>(v));
  };
  // The order is contour count, xMin, yMin, xMax, yMax, last point and instruction length.
  // Negative values go out in two's complement, so -32 is 0xFFE0.
  put(1), put(80), put(-32), put(1259), put(1090), put(9), put(0);
  b.push_back(0x09), b.push_back(9);
  // The first point is stored as it is and the others as steps from the point before, such as 823
  // - 670 = 153.
  for (int k = 0; k < 10; ++k) put(k == 0 ? kX[0] : kX[k] - kX[k - 1]);
  for (int k = 0; k < 10; ++k) put(k == 0 ? kY[0] : kY[k] - kY[k - 1]);
  return b;
}

TEST(StarGlyph, CapHeight1000GivesTheStarAndItsMetrics) {
  // The two loca forms store offsets differently, whole or halved, and must lead to the same slot.
  for (bool long_loca : {true, false}) {
    TtFontShape shape = Plain();
    shape.long_loca = long_loca;
    testkit::TtFont font = BuildTrueTypeFont(shape);
    std::vector<uint8_t> before = font.bytes;
    ASSERT_TRUE(mods::DrawStarGlyph(font.bytes.data(), font.bytes.size())) << long_loca;
    const std::vector<uint8_t> star = StarBytes();
    ASSERT_EQ(star.size(), 56u);
    EXPECT_TRUE(std::equal(star.begin(), star.end(), font.bytes.begin() + font.slot_at[2])) << long_loca;
    // Glyph 2's metrics start at 2 * 4 = 8 bytes into hmtx. The width is twice the centre, 2 *
    // 669.62 = 1339.24, cut to 1339.
    EXPECT_EQ(Be16(font.bytes, font.hmtx + 8), 1339u);  // advance width
    EXPECT_EQ(Be16(font.bytes, font.hmtx + 10), 80u);   // left side bearing = xMin
    // Nothing else changed.
    for (size_t i = 0; i < star.size(); ++i) before[font.slot_at[2] + i] = font.bytes[font.slot_at[2] + i];
    // With the slot and the four metric bytes copied over, the comparison below fails on a change
    // anywhere else.
    for (size_t i = 8; i < 12; ++i) before[font.hmtx + i] = font.bytes[font.hmtx + i];
    EXPECT_TRUE(before == font.bytes) << long_loca;
  }
}

TEST(StarGlyph, ALongerSlotIsZeroAfterTheStar) {
  testkit::TtFont font = BuildTrueTypeFont(Plain(57));
  ASSERT_TRUE(mods::DrawStarGlyph(font.bytes.data(), font.bytes.size()));
  // Byte 55 ends the outline and byte 56 is the first one that the clearing of the whole slot must
  // cover.
  EXPECT_EQ(font.bytes[font.slot_at[2] + 55], StarBytes()[55]);
  EXPECT_EQ(font.bytes[font.slot_at[2] + 56], 0);
  EXPECT_EQ(font.bytes[font.slot_at[3]], 0xA5);  // the next glyph stays
  testkit::TtFont wide = BuildTrueTypeFont(Plain(400));
  ASSERT_TRUE(mods::DrawStarGlyph(wide.bytes.data(), wide.bytes.size()));
  for (uint32_t i = 56; i < 400; ++i) ASSERT_EQ(wide.bytes[wide.slot_at[2] + i], 0) << i;
}

TEST(StarGlyph, FontsThatDoNotQualifyStayAsTheyWere) {
  // Each case spoils one condition of a font that otherwise qualifies, so a failure points at the
  // check concerned. The sizes sit just beyond the limits: 55 against a minimum of 56, and 2
  // metrics where glyph 2 needs 3.
  struct Case {
    const char* what;
    TtFontShape shape;
    size_t cut = 0;  // the font's length cut to this (0: whole)
  } cases[] = {
      {"OTTO signature", [] { auto s = Plain(); s.signature = 0x4F54544F; return s; }()},
      {"no hmtx", [] { auto s = Plain(); s.tables = {"head", "hhea", "cmap", "loca", "glyf"}; return s; }()},
      {"164 unmapped", [] { auto s = Plain(); s.cmap[0].segments.pop_back(); return s; }()},
      {"H unmapped", [] { auto s = Plain(); s.cmap[0].segments.erase(s.cmap[0].segments.begin()); return s; }()},
      {"a 55-byte slot", [] { auto s = Plain(); s.slot_lengths[2] = 55; return s; }()},
      {"a slot over 65536 bytes", [] { auto s = Plain(); s.slot_lengths[2] = 65538; return s; }()},
      {"numberOfHMetrics not above the star's glyph", [] { auto s = Plain(); s.number_of_hmetrics = 2; return s; }()},
      {"H's yMax 0", [] { auto s = Plain(); s.h_y_max = 0; return s; }()},
      {"a platform-1-only cmap", [] { auto s = Plain(); s.cmap[0].platform = 1; return s; }()},
      {"a format-6 cmap", [] { auto s = Plain(); s.cmap[0].format = 6; return s; }()},
      {"164 mapped to 0 through glyphIdArray before a subtable that maps it",
       [] {
         auto s = Plain();
         // Code 164 is entry 4 of the eleven zeros for 160 to 170. H still maps to glyph 1 here,
         // so the star's glyph is what fails.
         TtSubtable zero{0, 3, 4, {TtSegment{72, 72, int16_t(1 - 72)}, TtSegment{160, 170, 0, std::vector<uint16_t>(11, 0)}}};
         // It has to come first: the zero entry ends the search before the subtable that does map
         // 164.
         s.cmap.insert(s.cmap.begin(), zero);
         return s;
       }()},
      {"the font cut inside glyf", Plain(), 0},
  };
  // The cut depends on where the builder puts the slot, so it is set from a built font. It leaves
  // 20 of the slot's 56 bytes.
  cases[std::size(cases) - 1].cut = BuildTrueTypeFont(Plain()).slot_at[2] + 20;
  for (const Case& c : cases) {
    testkit::TtFont font = BuildTrueTypeFont(c.shape);
    if (c.cut) font.bytes.resize(c.cut);
    const std::vector<uint8_t> before = font.bytes;
    EXPECT_FALSE(mods::DrawStarGlyph(font.bytes.data(), font.bytes.size())) << c.what;
    EXPECT_TRUE(before == font.bytes) << c.what;
  }
}

// Builds a font around the given subtables and returns what GlyphForCode finds. The directory
// starts at byte 12 with 16 bytes an entry, so entry 3 is 48 further on and its offset field 8
// into that.
uint32_t Lookup(const std::vector<TtSubtable>& cmap, uint32_t code) {
  TtFontShape s = Plain();
  s.cmap = cmap;
  testkit::TtFont font = BuildTrueTypeFont(s);
  // The cmap table's offset from the directory (entry 3 of head, hhea, hmtx, cmap, ...).
  const uint32_t cmap_at = font.bytes[12 + 48 + 8] << 24 | font.bytes[12 + 48 + 9] << 16 |
                           font.bytes[12 + 48 + 10] << 8 | font.bytes[12 + 48 + 11];
  return mods::GlyphForCode(font.bytes.data(), font.bytes.size(), cmap_at, code);
}

TEST(StarGlyph, GlyphForCodeFollowsFormat4Segments) {
  // Code 155 falls in the gap: the first segment ending at or after it starts at 160, so this
  // subtable gives nothing and the search moves on. In the last segment 0xFFF5 + 0x20 passes 65536
  // and wraps to 0x15.
  const TtSubtable deltas{3, 1, 4, {TtSegment{100, 150, 10}, TtSegment{160, 170, -150}, TtSegment{0xFFF0, 0xFFFF, 0x20}}};
  // The 21 entries cover 150 to 170, with zero for 150 and 40 + i for the rest: 155 is entry 5 and
  // gives 45, 164 is entry 14 and gives 54.
  const TtSubtable ids{3, 10, 4, {TtSegment{150, 170, 0, [] { std::vector<uint16_t> v(21); for (int i = 0; i < 21; ++i) v[i] = uint16_t(i ? 40 + i : 0); return v; }()}}};
  // This one maps any 16-bit code, so if it were not skipped, 120 would give 125 instead of 130.
  const TtSubtable mac{1, 0, 4, {TtSegment{0, 0xFFFF, 5}}};
  struct Case {
    const char* what;
    std::vector<TtSubtable> cmap;
    uint32_t code, glyph;
  } cases[] = {
      {"idDelta", {deltas}, 120, 130},
      {"idDelta wraps at 65536", {deltas}, 0xFFF5, (0xFFF5 + 0x20) & 0xFFFF},
      {"negative idDelta", {deltas}, 164, 14},
      {"in no segment's range: no glyph", {deltas}, 155, 0},
      {"the next subtable after a code below the deciding segment's start", {deltas, ids}, 155, 45},
      {"glyphIdArray entry plus idDelta 0", {ids}, 164, 54},
      {"a zero glyphIdArray entry ends the lookup", {ids, deltas}, 150, 0},
      {"platform 1 skipped", {mac, deltas}, 120, 130},
      {"only platform 1", {mac}, 120, 0},
      {"a format-0 subtable skipped", {TtSubtable{3, 1, 0, {}}, deltas}, 120, 130},
  };
  for (const Case& c : cases) EXPECT_EQ(Lookup(c.cmap, c.code), c.glyph) << c.what;
}

}  // namespace
