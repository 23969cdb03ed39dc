/*
 * Checks how fetch data becomes a memory layout; no guest memory is read. Most tests fill decoded
 * fields through one helper, change the few that matter and compare the computed levels with
 * numbers worked out by hand. Addresses and sizes are in bytes, while level widths, pitches and
 * offsets are in blocks. The last tests cover the two inputs of that computation: the decoded
 * fetch words and the format table.
 */
#include "gpu/shaders/texture_layout.h"

#include <gtest/gtest.h>

namespace {

// The pitch field counts units of 32 texels, so the width is rounded up: 100 texels give 4, a
// pitch of 128.
TextureFetchFields Fields(uint32_t format, uint32_t width, uint32_t height, bool tiled) {
  TextureFetchFields f;
  f.type = 2;
  f.format = format;
  f.width = width;
  f.height = height;
  f.tiled = tiled;
  f.pitch_field = (width + 31) / 32;
  f.base_address = 0x01000000;
  f.dimension = kTexture2D;
  return f;
}

TEST(TextureLayout, PackedMipTailOfA256Dxt1Texture) {
  TextureFetchFields f = Fields(18, 256, 256, true);
  f.mip_address = 0x02000000;
  f.packed_mips = true;
  f.max_mip_level = 8;
  const TextureLayout l = ComputeTextureLayout(f, *FindTextureFormat(18));
  ASSERT_EQ(l.levels.size(), 9u);
  EXPECT_EQ(l.packed_tail_start, 4u);
  EXPECT_EQ(l.host_levels, 9u);
  // Level 0 at the base, 64 x 64 blocks of 8 bytes.
  EXPECT_EQ(l.levels[0].address, 0x01000000u);
  EXPECT_EQ(l.levels[0].pitch, 64u);
  EXPECT_EQ(l.levels[0].size, 64u * 64 * 8);
  // Levels 1 to 4 follow each other from the mip address, each at least a tile.
  for (uint32_t i = 1; i <= 4; ++i) {
    EXPECT_EQ(l.levels[i].address, 0x02000000u + (i - 1) * 8192) << i;
    EXPECT_EQ(l.levels[i].pitch, 32u) << i;
    EXPECT_EQ(l.levels[i].size, 8192u) << i;
  }
  // Offsets count blocks within the tail's tile. Level 4 sits 4 blocks across, which is 16 texels,
  // and level 7 sits 2 blocks down.
  const uint32_t expected[9][2] = {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {4, 0},
                                   {2, 0}, {1, 0}, {0, 2}, {0, 1}};
  for (uint32_t i = 0; i < 9; ++i) {
    EXPECT_EQ(l.levels[i].x_offset, expected[i][0]) << i;
    EXPECT_EQ(l.levels[i].y_offset, expected[i][1]) << i;
    // Level 7 is 2 texels wide and 2 / 4 gives 0, but a level still takes one block.
    EXPECT_EQ(l.levels[i].width, std::max(1u, (256u >> i) / 4)) << i;
  }
  for (uint32_t i = 5; i < 9; ++i) {
    EXPECT_EQ(l.levels[i].address, l.levels[4].address) << i;
    EXPECT_EQ(l.levels[i].pitch, l.levels[4].pitch) << i;
    EXPECT_EQ(l.levels[i].size, l.levels[4].size) << i;
  }
  EXPECT_EQ(l.host_width, 256u);
  EXPECT_EQ(l.host_height, 256u);
  EXPECT_EQ(l.slice_bytes, 8u * 64 * 64);
}

struct CountCase {
  uint32_t width, height, max_mip;
  bool mips;
  uint32_t dimension;
  bool stacked;
  uint32_t levels;
};
class TextureLevelCount : public testing::TestWithParam<CountCase> {};

// The count is one more than the smaller of the highest mip level and the base-2 logarithm,
// rounded down, of the larger side: 300 x 20 gives 8 + 1 = 9, and 256 x 64 capped at 3 gives 4.
// Without a mip address, or for a 3D or stacked texture, level 0 stands alone.
TEST_P(TextureLevelCount, FromSizeHighestLevelAndKind) {
  const CountCase c = GetParam();
  TextureFetchFields f = Fields(6, c.width, c.height, true);
  f.mip_address = c.mips ? 0x03000000 : 0;
  f.max_mip_level = c.max_mip;
  f.dimension = c.dimension;
  f.stacked = c.stacked;
  EXPECT_EQ(ComputeTextureLayout(f, *FindTextureFormat(6)).levels.size(), c.levels);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextureLevelCount,
    testing::Values(CountCase{256, 256, 15, true, kTexture2D, false, 9},
                    CountCase{256, 64, 3, true, kTexture2D, false, 4},
                    CountCase{300, 20, 15, true, kTexture2D, false, 9},
                    CountCase{256, 256, 8, false, kTexture2D, false, 1},
                    CountCase{256, 256, 8, true, kTexture3D, false, 1},
                    CountCase{256, 256, 8, true, kTexture2D, true, 1},
                    CountCase{1, 1, 0, true, kTexture2D, false, 1}));

TEST(TextureLayout, PitchFromTheFetchConstantOrTheWidth) {
  TextureFetchFields f = Fields(6, 100, 50, true);
  f.pitch_field = 8;  // 256 texels, wider than the texture
  TextureLayout l = ComputeTextureLayout(f, *FindTextureFormat(6));
  EXPECT_EQ(l.levels[0].pitch, 256u);
  // Tiled, the 50 rows round up to 64: 256 x 64 x 4 = 65536 bytes, already whole 4096-byte pages.
  EXPECT_EQ(l.levels[0].size, 4096u * ((256u * 64 * 4 + 4095) / 4096));
  f.pitch_field = 1;  // too small: the width rounded up to 32 when tiled
  EXPECT_EQ(ComputeTextureLayout(f, *FindTextureFormat(6)).levels[0].pitch, 128u);
  f.tiled = false;  // linear: the width, and rows not rounded
  l = ComputeTextureLayout(f, *FindTextureFormat(6));
  EXPECT_EQ(l.levels[0].pitch, 100u);
  EXPECT_EQ(l.levels[0].size, 20480u);  // 100 * 50 * 4 = 20000 rounded to 4096
}

TEST(TextureLayout, LinearMipPitchesAreWholeMultiplesOf256Bytes) {
  TextureFetchFields f = Fields(4, 64, 64, false);  // 2-byte texels
  f.mip_address = 0x03000000;
  f.max_mip_level = 6;
  const TextureLayout l = ComputeTextureLayout(f, *FindTextureFormat(4));
  ASSERT_EQ(l.levels.size(), 7u);
  for (uint32_t i = 1; i < 7; ++i) EXPECT_EQ(l.levels[i].pitch * 2 % 256, 0u) << i;
  // Level 1 is 32 texels, or 64 bytes, wide; its row is lifted to 256 bytes, which is 128 texels.
  EXPECT_EQ(l.levels[1].pitch, 128u);
  EXPECT_EQ(l.levels[2].address, l.levels[1].address + l.levels[1].size);
}

TEST(TextureLayout, CubeFacesAdvanceTheMipChainSixTimes) {
  TextureFetchFields f = Fields(6, 64, 64, true);
  f.dimension = kTextureCube;
  f.mip_address = 0x03000000;
  f.max_mip_level = 2;
  const TextureLayout l = ComputeTextureLayout(f, *FindTextureFormat(6));
  EXPECT_EQ(l.faces, 6u);
  // A level's size covers one face, so the next level starts six sizes on.
  EXPECT_EQ(l.levels[2].address, l.levels[1].address + l.levels[1].size * 6);
}

TEST(TextureLayout, CompressedHostSizeIsWholeBlocks) {
  // 10 x 6 texels need 3 x 2 blocks of 4 x 4, so the host texture grows to 12 x 8.
  const TextureLayout l = ComputeTextureLayout(Fields(20, 10, 6, true), *FindTextureFormat(20));
  EXPECT_EQ(l.host_width, 12u);
  EXPECT_EQ(l.host_height, 8u);
  EXPECT_EQ(l.levels[0].width, 3u);
  EXPECT_EQ(l.levels[0].height, 2u);
}

TEST(TextureFetch, DecodesTheFieldsOfTheSixWords) {
  TextureFetchConstant c;
  c.words[0] = 2 | 8u << 22 | 1u << 31;
  c.words[1] = 18 | 2u << 6 | 0x01234u << 12;
  c.words[2] = 255 | 127u << 13;
  c.words[3] = 0x688u << 1;
  c.words[4] = 7u << 6;
  c.words[5] = 1u << 9 | 1u << 11 | 0x05678u << 12;
  const TextureFetchFields f = DecodeTextureFetch(c);
  EXPECT_EQ(f.type, 2u);
  EXPECT_EQ(f.pitch_field, 8u);
  EXPECT_TRUE(f.tiled);
  EXPECT_EQ(f.format, 18u);
  EXPECT_EQ(f.endian, 2u);
  EXPECT_FALSE(f.stacked);
  EXPECT_EQ(f.base_address, 0x01234000u);
  EXPECT_EQ(f.width, 256u);
  EXPECT_EQ(f.height, 128u);
  EXPECT_EQ(f.swizzle, 0x688u);
  EXPECT_EQ(f.max_mip_level, 7u);
  EXPECT_EQ(f.dimension, uint32_t{kTexture2D});
  EXPECT_TRUE(f.packed_mips);
  EXPECT_EQ(f.mip_address, 0x05678000u);
  // The dimension in word 5 decides how word 2 is split. With dimension 2 the height starts at bit
  // 11 and a depth at bit 22, each stored minus one: 15, 7 and 3 give 16 x 8 x 4.
  c.words[5] = 2u << 9;
  c.words[2] = 15 | 7u << 11 | 3u << 22;
  const TextureFetchFields v = DecodeTextureFetch(c);
  EXPECT_EQ(v.width, 16u);
  EXPECT_EQ(v.height, 8u);
  EXPECT_EQ(v.depth, 4u);
}

TEST(TextureFormatTable, RowsAndRefusals) {
  ASSERT_NE(FindTextureFormat(4), nullptr);
  EXPECT_EQ(FindTextureFormat(4)->conversion, ConversionKind::Rgb565ToRgba8);
  EXPECT_EQ(FindTextureFormat(4)->host_format, HostFormat::R8G8B8A8_UNORM);
  EXPECT_EQ(FindTextureFormat(59)->host_format, HostFormat::BC4_UNORM);
  EXPECT_EQ(FindTextureFormat(59)->block, 4u);
  EXPECT_EQ(FindTextureFormat(22)->conversion, ConversionKind::Depth24ToFloat);
  // Formats without a row give null. The tests above dereference the result directly, so they must
  // keep to formats in the table.
  EXPECT_EQ(FindTextureFormat(7), nullptr);
  EXPECT_EQ(FindTextureFormat(0), nullptr);
}

}  // namespace
