/*
 * Runs MapResolveIntoLevel on hand-made levels: a full match, a resolve that starts some tiles
 * into the level, a packed level inside a tile, and addresses or widths that must be refused. All
 * sizes assume 4-byte texels, so a 32 x 32 tile takes 4096 bytes.
 */
#include "gpu/edram/resolve_alias_map.h"

#include <gtest/gtest.h>

namespace {

TextureLevel Level(uint32_t address, uint32_t pitch, uint32_t x_offset, uint32_t y_offset,
                   uint32_t width, uint32_t height, uint32_t size) {
  TextureLevel l;
  l.address = address;
  l.pitch = pitch;
  l.x_offset = x_offset;
  l.y_offset = y_offset;
  l.width = width;
  l.height = height;
  l.size = size;
  return l;
}

TEST(MapResolveIntoLevel, WholeLevelAtItsStart) {
  const TextureLevel level = Level(0x1000000, 256, 0, 0, 256, 256, 256 * 256 * 4);
  ResolveAliasBox box;
  ASSERT_TRUE(MapResolveIntoLevel(level, 0x1000000, 256, 0, 0, 256, 256, box));
  EXPECT_EQ(box.left, 0);
  EXPECT_EQ(box.right, 256);
  EXPECT_EQ(box.bottom, 256);
  EXPECT_EQ(box.dest_x, 0);
  EXPECT_EQ(box.dest_y, 0);
}

TEST(MapResolveIntoLevel, ResolveTilesIntoTheLevelAndClipped) {
  // 128 wide = 4 tiles a row; 5 tiles in = second tile row, second column.
  const TextureLevel level = Level(0x1000000, 128, 0, 0, 128, 128, 128 * 128 * 4);
  ResolveAliasBox box;
  ASSERT_TRUE(MapResolveIntoLevel(level, 0x1000000 + 5 * 4096, 128, 0, 0, 128, 128, box));
  // 5 % 4 = 1 gives column 32 and 5 / 4 = 1 gives row 32, which leaves 128 - 32 = 96 texels each
  // way.
  EXPECT_EQ(box.dest_x, 32);
  EXPECT_EQ(box.dest_y, 32);
  EXPECT_EQ(box.right - box.left, 96);  // clipped to the level
  EXPECT_EQ(box.bottom - box.top, 96);
}

TEST(MapResolveIntoLevel, PackedRegionOffsetsShiftTheSource) {
  // A packed level 16 x 16 at (16, 0) of its tail tile.
  const TextureLevel level = Level(0x2000000, 32, 16, 0, 16, 16, 4096);
  ResolveAliasBox box;
  ASSERT_TRUE(MapResolveIntoLevel(level, 0x2000000, 32, 0, 0, 32, 32, box));
  // The x offset makes the destination start at -16, so the source box starts 16 texels later
  // instead.
  EXPECT_EQ(box.left, 16);
  EXPECT_EQ(box.right, 32);
  EXPECT_EQ(box.top, 0);
  EXPECT_EQ(box.bottom, 16);
  EXPECT_EQ(box.dest_x, 0);
}

TEST(MapResolveIntoLevel, MemoryThatDoesNotLineUp) {
  const TextureLevel level = Level(0x1000000, 128, 0, 0, 128, 128, 128 * 128 * 4);
  ResolveAliasBox box;
  EXPECT_FALSE(MapResolveIntoLevel(level, 0x1000000, 256, 0, 0, 8, 8, box));        // other width
  EXPECT_FALSE(MapResolveIntoLevel(level, 0x0FFF000, 128, 0, 0, 8, 8, box));        // before
  EXPECT_FALSE(MapResolveIntoLevel(level, 0x1000100, 128, 0, 0, 8, 8, box));        // not a tile
  // The level is 65536 bytes long, so this address is the first one behind it.
  EXPECT_FALSE(MapResolveIntoLevel(level, 0x1000000 + 65536, 128, 0, 0, 8, 8, box)); // past it
  // 100 texels round up to 4 tiles, as 128 do.
  EXPECT_TRUE(MapResolveIntoLevel(level, 0x1000000, 100, 0, 0, 8, 8, box));  // same tiles a row
}

}  // namespace
