/*
 * Checks how register values become a surface key and host format, and how a clear of one surface
 * is carried over to others that share its EDRAM tiles. The clear tests work in two steps:
 * EdramClearTiles turns a base, pitch and row span into a half-open tile range, then
 * EdramClearRows turns that range back into rows of a surface with its own base, pitch and MSAA
 * mode. A tile is 80 samples wide (40 in wide formats) and 16 sample rows high, and the expected
 * numbers are worked out in those units.
 */
#include "gpu/edram/edram_surface_key.h"

#include <gtest/gtest.h>

#include "gpu/edram/edram_clear.h"

namespace {

struct RowsCase {
  uint32_t asked, rows;
};
class EdramRows : public testing::TestWithParam<RowsCase> {};

TEST_P(EdramRows, RoundedToSixteenWithinLimits) {
  EXPECT_EQ(EdramSurfaceRows(GetParam().asked), GetParam().rows);
}

// The last case guards the rounding against overflow: 0xFFFFFFFF + 15 in 32 bits would wrap to 14
// and end up as 16 rows instead of 4096.
INSTANTIATE_TEST_SUITE_P(Cases, EdramRows,
                         testing::Values(RowsCase{0, 16}, RowsCase{5, 16}, RowsCase{16, 16},
                                         RowsCase{17, 32}, RowsCase{720, 720}, RowsCase{4096, 4096},
                                         RowsCase{4100, 4096}, RowsCase{0xFFFFFFFFu, 4096}));

// EXPECT_TRUE is not fatal, so a refused request is reported as a failure and the caller goes on
// with whatever r holds.
EdramSurfaceRequest Describe(uint32_t surface_info, uint32_t info, bool depth, uint32_t rows) {
  EdramSurfaceRequest r;
  EXPECT_TRUE(DescribeEdramSurface(surface_info, info, depth, rows, r));
  return r;
}

TEST(EdramSurfaceKey, AliasedColourFormatsAreOneSurface) {
  const uint32_t surface_info = 1280 | (2u << 16);
  // The colour format starts at bit 16 of info, above the base tile 100. Format 1 folds to 0, so
  // both requests must give one key.
  const EdramSurfaceRequest gamma = Describe(surface_info, 100 | (1u << 16), false, 720);
  const EdramSurfaceRequest plain = Describe(surface_info, 100 | (0u << 16), false, 720);
  EXPECT_EQ(gamma.key, plain.key);
  EXPECT_EQ(gamma.edram_format, 0u);
  const EdramSurfaceRequest fixed = Describe(surface_info, 100 | (2u << 16), false, 720);
  const EdramSurfaceRequest floating = Describe(surface_info, 100 | (3u << 16), false, 720);
  EXPECT_NE(fixed.key, floating.key);
  EXPECT_EQ(Describe(surface_info, 100 | (10u << 16), false, 720).key, fixed.key);
  EXPECT_EQ(Describe(surface_info, 100 | (12u << 16), false, 720).key, floating.key);
}

TEST(EdramSurfaceKey, DepthAndColourAtOneBaseDiffer) {
  const EdramSurfaceRequest colour = Describe(640, 7, false, 16);
  const EdramSurfaceRequest depth = Describe(640, 7 | (1u << 16), true, 16);
  // The colour request has format 0 and the depth request format 1, so the keys differ in the
  // format bits as well as in depth bit 32.
  EXPECT_NE(colour.key, depth.key);
  EXPECT_EQ(depth.key_format, 1u);
  EXPECT_EQ(depth.edram_format, 0u);
  EXPECT_EQ(depth.host_format, HostFormat::R32G8X24_TYPELESS);
  EXPECT_FALSE(depth.wide);
}

TEST(EdramSurfaceKey, FieldsInTheirBits) {
  // 0xABC reaches the top of the twelve base bits and mode 2 sets bit 34, so a field shifted out
  // of place breaks the comparison.
  EXPECT_EQ(EdramSurfaceKey(0xABC, 5, 1280, true, 2),
            0xABCull | 5ull << 12 | 1280ull << 16 | 1ull << 32 | 2ull << 33);
}

TEST(EdramSurfaceKey, PitchZeroGivesNoSurface) {
  EdramSurfaceRequest r;
  // Bit 17 is set while the pitch is 0, so the bits above the pitch must not be taken for part of
  // it.
  EXPECT_FALSE(DescribeEdramSurface(2u << 16, 0, false, 720, r));
}

TEST(EdramHostFormat, ByEdramFormat) {
  EXPECT_EQ(EdramHostFormat(0, false), HostFormat::R8G8B8A8_UNORM);
  EXPECT_EQ(EdramHostFormat(2, false), HostFormat::R16G16B16A16_UNORM);
  EXPECT_EQ(EdramHostFormat(3, false), HostFormat::R16G16B16A16_FLOAT);
  EXPECT_EQ(EdramHostFormat(4, false), HostFormat::R16G16_FLOAT);
  EXPECT_EQ(EdramHostFormat(5, false), HostFormat::R16G16B16A16_FLOAT);
  EXPECT_EQ(EdramHostFormat(6, false), HostFormat::R16G16_FLOAT);
  EXPECT_EQ(EdramHostFormat(14, false), HostFormat::R32_FLOAT);
  EXPECT_EQ(EdramHostFormat(15, false), HostFormat::R32G32_FLOAT);
  EXPECT_EQ(EdramHostFormat(9, false), HostFormat::R16G16B16A16_FLOAT);
  EXPECT_TRUE(EdramFormatWide(5) && EdramFormatWide(7) && EdramFormatWide(15));
  EXPECT_FALSE(EdramFormatWide(0) || EdramFormatWide(14));
}

TEST(EdramClear, ReachesASurfaceAtALaterBaseInItsOwnRows) {
  // 1280 pixels = 16 tiles a row; rows 0..96 = tiles 0 to 95 (6 tile rows).
  const EdramTileRange cleared = EdramClearTiles(0, 1280, 0, false, 0, 100);
  EXPECT_EQ(cleared.first_tile, 0u);
  EXPECT_EQ(cleared.end_tile, 112u);  // ceil(100 / 16) = 7 tile rows
  EdramSurfaceGeometry s{50, 1280, 720, 0, false};
  EdramRowRange rows;
  ASSERT_TRUE(EdramClearRows(cleared, s, 0, rows));
  EXPECT_EQ(rows.top, 0u);
  // Tile 111, the last one cleared, is 61 tiles past base 50. That is tile row 3, so four tile
  // rows are covered.
  EXPECT_EQ(rows.bottom, ((111u - 50) / 16 + 1) * 16);  // 64: the tile rows left above tile 112
}

TEST(EdramClear, ClearStartingBelowASurfaceTopStartsInsideIt) {
  const EdramTileRange cleared = EdramClearTiles(0, 1280, 0, false, 160, 320);  // tiles 160..320
  EdramSurfaceGeometry s{32, 1280, 720, 0, false};
  EdramRowRange rows;
  ASSERT_TRUE(EdramClearRows(cleared, s, 0, rows));
  // Tile 160 is 128 tiles past base 32, which at 16 tiles a row is tile row 8, so the clear starts
  // at row 128.
  EXPECT_EQ(rows.top, (160u - 32) / 16 * 16);
  EXPECT_GT(rows.top, 0u);  // not from row 0: the stored clear value stays
  EXPECT_EQ(rows.bottom, ((320u - 1 - 32) / 16 + 1) * 16);
}

TEST(EdramClear, SurfacesOutsideTheTilesAreSkipped) {
  const EdramTileRange cleared = EdramClearTiles(0, 1280, 0, false, 0, 16);  // tiles 0..16
  EdramRowRange rows;
  // The end tile is exclusive: a surface based at tile 16 misses the clear, while one based at 15
  // shares its last tile.
  EXPECT_FALSE(EdramClearRows(cleared, {16, 1280, 720, 0, false}, 0, rows));
  EXPECT_TRUE(EdramClearRows(cleared, {15, 1280, 720, 0, false}, 0, rows));
  EXPECT_FALSE(EdramClearRows(cleared, {0, 0, 720, 0, false}, 0, rows));  // no width
}

TEST(EdramClear, MsaaDoublesSampleRowsAndColumns) {
  // Four samples: 640 pixels are 1280 sample columns (16 tiles), rows doubled.
  const EdramTileRange cleared = EdramClearTiles(0, 640, 2, false, 0, 40);
  EXPECT_EQ(cleared.end_tile, 5u * 16);  // 80 sample rows = 5 tile rows
  EdramRowRange rows;
  ASSERT_TRUE(EdramClearRows(cleared, {0, 640, 360, 2, false}, 0, rows));
  EXPECT_EQ(rows.top, 0u);
  EXPECT_EQ(rows.bottom, 40u);  // 5 tile rows of 16 sample rows, halved
  // The same tiles seen by a one-sample surface of the same pitch: 8 tiles a row.
  ASSERT_TRUE(EdramClearRows(cleared, {0, 640, 360, 0, false}, 0, rows));
  // 80 tiles at 8 tiles a row are 10 tile rows, and with one sample nothing is halved.
  EXPECT_EQ(rows.bottom, 160u);
  // Wide formats have tiles half as wide.
  EXPECT_EQ(EdramTilesPerRow(640, 0, true), 16u);
  EXPECT_EQ(EdramTilesPerRow(640, 2, false), 16u);
}

TEST(EdramClear, MergedSceneSurfaceIsClearedNoHigherThanTheStripHeight) {
  const EdramTileRange cleared = EdramClearTiles(0, 1280, 0, false, 0, 720);
  EdramRowRange rows;
  ASSERT_TRUE(EdramClearRows(cleared, {0, 1280, 720, 0, false}, 240, rows));
  EXPECT_EQ(rows.top, 240u);
  // 200 rows round up to 13 tile rows, which end at row 208. That is above the lower limit of 240,
  // so no rows remain.
  EXPECT_FALSE(EdramClearRows(EdramClearTiles(0, 1280, 0, false, 0, 200),
                              {0, 1280, 720, 0, false}, 240, rows));
}

TEST(EdramClear, OtherFormatsGetThePackedValueInTheirOwnFormat) {
  // The D3D library packs its clear colour in the cleared surface's format;
  // a surface of another format reads those bits as its own.
  const ClearColour given{1.0f, 0.5f, 0.0f, 1.0f};
  const uint32_t packed = 0xFF0080FF;  // given, as 8_8_8_8
  // When the formats are equal the given colour comes back as it is, without a detour through the
  // packed bits.
  EXPECT_EQ(EdramClearColourFor(given, packed, 0, 0, false), given);
  EXPECT_EQ(EdramClearColourFor(given, packed, 0, 2, false), ConvertClearValue(packed, 2));
  EXPECT_EQ(EdramClearColourFor(given, packed, 0, 14, false), ConvertClearValue(packed, 14));
  EXPECT_EQ(EdramClearColourFor(given, packed, 0, 7, true), given);  // wide: 64-bit texels
  EXPECT_EQ(EdramClearColourFor(given, std::nullopt, 0, 2, false), given);
}

}  // namespace
