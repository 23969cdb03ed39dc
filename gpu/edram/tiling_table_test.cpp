/*
 * Checks the tile tables against known offsets and for being one-to-one, then the surface offsets
 * and sizes built on them.
 */
#include "gpu/edram/tiling_table.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(TilingTable, FirstRowsOfTheFourByteTable) {
  const TilingTableData& t = TilingTable(4);
  const uint32_t row0[] = {0, 4, 8, 12, 32, 36, 40, 44};
  const uint32_t row1[] = {16, 20, 24, 28, 48, 52, 56, 60};
  for (int x = 0; x < 8; ++x) {
    EXPECT_EQ(t.offsets[x], row0[x]) << x;
    EXPECT_EQ(t.offsets[32 + x], row1[x]) << x;
  }
  EXPECT_EQ(t.tile_bytes, 4096u);
}

class TilingTablePermutation : public testing::TestWithParam<uint32_t> {};

TEST_P(TilingTablePermutation, EveryTexelSlotOfTheTileExactlyOnce) {
  const uint32_t b = GetParam();
  const TilingTableData& t = TilingTable(b);
  EXPECT_EQ(t.tile_bytes, 1024 * b);
  // 1024 different multiples of b below 1024 * b leave no slot of the tile unused.
  std::set<uint32_t> seen;
  for (uint32_t offset : t.offsets) {
    EXPECT_EQ(offset % b, 0u);
    EXPECT_LT(offset, 1024 * b);
    seen.insert(offset);
  }
  EXPECT_EQ(seen.size(), 1024u);
}

INSTANTIATE_TEST_SUITE_P(Sizes, TilingTablePermutation, testing::Values(4u, 8u, 16u));

TEST(TilingTable, OtherSizesGiveTheSixteenByteTable) {
  // Comparing addresses proves that the same table is returned, not an equal copy.
  EXPECT_EQ(&TilingTable(2), &TilingTable(16));
  EXPECT_EQ(&TilingTable(32), &TilingTable(16));
}

struct TexelCase {
  uint32_t x, y, width;
  uint64_t offset;
};
class TiledTexelOffsets : public testing::TestWithParam<TexelCase> {};

TEST_P(TiledTexelOffsets, LandWhereTheTilingPutsThem) {
  const TexelCase c = GetParam();
  EXPECT_EQ(TiledTexelOffset(TilingTable(4), c.x, c.y, c.width), c.offset);
}

// A width of 33 needs (33 + 31) / 32 = 2 tiles per row, so texel (32, 32) is in tile 2 * 1 + 1 =
// 3, at 3 * 4096 = 12288.
INSTANTIATE_TEST_SUITE_P(FourByte, TiledTexelOffsets,
                         testing::Values(TexelCase{0, 1, 64, 16}, TexelCase{8, 0, 64, 64},
                                         TexelCase{32, 0, 64, 4096}, TexelCase{0, 32, 64, 8192},
                                         // 33 texels wide: two tiles per row
                                         TexelCase{0, 32, 33, 8192}, TexelCase{32, 32, 33, 12288}));

TEST(TilingTable, TiledSurfaceBytesRoundsToWholeTiles) {
  EXPECT_EQ(TiledSurfaceBytes(1, 1, 4), 32u * 32 * 4);
  EXPECT_EQ(TiledSurfaceBytes(33, 32, 4), 64u * 32 * 4);
  // 720 rows round up to 23 tiles, or 736 rows; 1280 is already 40 whole tiles.
  EXPECT_EQ(TiledSurfaceBytes(1280, 720, 4), 1280u * 736 * 4);
}

}  // namespace
