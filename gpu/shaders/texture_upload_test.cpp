/*
 * Checks the path of a guest texture into the upload buffer, from single texels up to whole
 * textures. The first tests call the conversion and tiling functions alone. Later ones store known
 * texels in a flat guest memory where the tiling or pitch puts them, run the upload on a computed
 * layout, and read the result back through the offsets and row pitches of the returned copies.
 * Their expected values often come from the per-texel functions, so the early tests underpin them.
 */
#include "gpu/shaders/texture_upload.h"

#include <gtest/gtest.h>

#include "gpu/shaders/test_support/texture_fixtures.h"

#include <cstring>
#include <memory>
#include <set>

#include "gpu/gpu_endian.h"
#include "gpu/shaders/texel_convert.h"
#include "gpu/shaders/texture_addressing.h"
#include "tests/support/log_capture.h"

namespace {

constexpr uint32_t kBase = 0x01000000;

TEST(TexelConvert, Rgb565BigEndianBecomesBlue) {
  const uint8_t bytes[2] = {0xF8, 0x00};  // big-endian 0xF800
  uint8_t out[4];
  // Mode 1 swaps the two bytes, so the texel is 0xF800: its high five bits are set and land in
  // output byte 2.
  ConvertTexelRow(ConversionKind::Rgb565ToRgba8, 2, 1, bytes, out, 1);
  EXPECT_EQ(out[0], 0);    // red: low 5 bits
  EXPECT_EQ(out[1], 0);    // green
  EXPECT_EQ(out[2], 255);  // blue: high 5 bits
  EXPECT_EQ(out[3], 255);
}

// Each result holds red in its lowest byte and alpha in its highest. A 4-bit channel widens by 255
// / 15 = 17, so 0x1234 becomes 0x11223344 with the nibbles in the same order.
TEST(TexelConvert, ChannelExpansionRoundsToNearest) {
  EXPECT_EQ(Rgb565ToRgba8(0x0001), 0xFF000008u);  // 255 / 31 = 8.2
  EXPECT_EQ(Rgb565ToRgba8(0x0020), 0xFF000400u);  // 255 / 63 = 4.05
  EXPECT_EQ(Rgb565ToRgba8(0xFFFF), 0xFFFFFFFFu);
  EXPECT_EQ(Argb1555ToRgba8(0x7C00), 0x00FF0000u);  // blue, alpha bit clear
  EXPECT_EQ(Argb1555ToRgba8(0x801F), 0xFF0000FFu);  // red, alpha bit set
  EXPECT_EQ(Argb4444ToRgba8(0x1234), 0x11223344u);
}

// The depth is the upper 24 bits of the word after the endian swap, divided by 0xFFFFFF.
// 0x80000000 gives 0x800000 / 0xFFFFFF, a hair above one half, hence the tolerance.
TEST(TexelConvert, DepthWordsBecomeFractions) {
  EXPECT_FLOAT_EQ(Depth24ToFloat(0xFFFFFF00u, 0), 1.0f);
  EXPECT_FLOAT_EQ(Depth24ToFloat(0x00000000u, 0), 0.0f);
  EXPECT_FLOAT_EQ(Depth24ToFloat(0x00FFFFFFu, 2), 1.0f);  // big-endian in memory
  const uint8_t word[4] = {0x00, 0x00, 0x00, 0x80};  // 0x80000000 little-endian
  float out;
  ConvertTexelRow(ConversionKind::Depth24ToFloat, 4, 0, word, reinterpret_cast<uint8_t*>(&out), 1);
  EXPECT_NEAR(out, 0.5f, 1e-6f);
}

TEST(TexelConvert, WordsSwappedAndRedBlueExchanged) {
  const uint8_t texel[4] = {'a', 'b', 'g', 'r'};  // big-endian RGBA stored by the game
  uint8_t out[4];
  ConvertTexelRow(ConversionKind::Copy, 4, 2, texel, out, 1);
  EXPECT_EQ(std::string(out, out + 4), "rgba");
  // The endian swap comes first: a b g r becomes r g b a, then b g r a. Exchanging bytes 0 and 2
  // first would give r a b g.
  ConvertTexelRow(ConversionKind::CopySwapRedBlue, 4, 2, texel, out, 1);
  EXPECT_EQ(std::string(out, out + 4), "bgra");
  const uint8_t pair[2] = {0x12, 0x34};
  uint8_t swapped[2];
  ConvertTexelRow(ConversionKind::Copy, 2, 3, pair, swapped, 1);  // mode 3 leaves 16-bit texels
  EXPECT_EQ(swapped[0], 0x12);
  ConvertTexelRow(ConversionKind::Copy, 2, 2, pair, swapped, 1);
  EXPECT_EQ(swapped[0], 0x34);
}

TEST(TextureAddressing, ThreeDTilingIsOneToOne) {
  const uint32_t pitch = 32, height = 32, depth = 8;
  std::set<uint64_t> seen;
  for (uint32_t z = 0; z < depth; ++z)
    for (uint32_t y = 0; y < height; ++y)
      for (uint32_t x = 0; x < pitch; ++x) {
        const uint64_t o = Tiled3DOffset(x, y, z, pitch, height, 4);
        EXPECT_EQ(o % 4, 0u);
        EXPECT_LT(o, uint64_t{pitch} * height * depth * 4);
        seen.insert(o);
      }
  // 8192 distinct offsets, all aligned and below 8192 x 4 bytes, leave no texel shared and no gap.
  EXPECT_EQ(seen.size(), size_t{pitch} * height * depth);
}

TEST(TextureAddressing, TwoDTilingOfSmallTexelsStaysInItsTiles) {
  // 1- and 2-byte texels use the same rule with their own texel size.
  for (uint32_t bytes : {1u, 2u}) {
    std::set<uint64_t> seen;
    for (uint32_t y = 0; y < 64; ++y)
      for (uint32_t x = 0; x < 64; ++x) seen.insert(Tiled2DOffset(x, y, 64, bytes) / bytes);
    EXPECT_EQ(seen.size(), 64u * 64) << bytes;
  }
  // At a pitch of 64 a tile row holds two tiles of 32 x 32 x 4 = 4096 bytes, so texel row 32
  // starts at 8192.
  EXPECT_EQ(Tiled2DOffset(0, 32, 64, 4), 8192u);
}

// A guest texture in a flat buffer plus the upload buffer it goes to.
struct UploadFixture {
  BufferPhysicalMemory memory{kBase, 4 << 20};
  std::unique_ptr<uint8_t[]> upload{new uint8_t[kUploadBufferBytes]};
  UploadArena arena;
  // PrepareTextureUpload returns false while mapped is null. The fixture owns the buffer and the
  // arena only points at it.
  UploadFixture() { arena.mapped = upload.get(); }
  // The 32-bit word `word` of texel (x, y) as the upload wrote it.
  uint32_t Uploaded(const TextureUploadCopy& copy, uint32_t x, uint32_t y, uint32_t texel_bytes,
                    uint32_t word = 0) const {
    uint32_t v;
    std::memcpy(&v, upload.get() + copy.offset + y * copy.row_pitch + x * texel_bytes + word * 4, 4);
    return v;
  }
};

// pitch_field 0: whole tiles of the width.
TextureLayout Layout(uint32_t format, uint32_t width, uint32_t height, bool tiled, uint32_t endian,
                     uint32_t pitch_field = 0) {
  TextureFetchFields f;
  f.type = 2;
  f.format = format;
  f.width = width;
  f.height = height;
  f.tiled = tiled;
  // Units of 32 texels. For formats of 4 x 4 blocks one unit is only 8 blocks, so a pitch of whole
  // 32-block tiles needs a multiple of 4 passed in.
  f.pitch_field = pitch_field ? pitch_field : (width + 31) / 32;
  f.base_address = kBase;
  f.endian = endian;
  return ComputeTextureLayout(f, *FindTextureFormat(format));
}

// Puts x in the top byte and y below it, so within these small textures each texel has its own
// value and a misplaced one is noticed: (3, 2) gives 0x03000209.
uint32_t TexelValue(uint32_t x, uint32_t y) { return 0x01000000u * (x & 0xFF) + y * 0x101u + 7; }

class TiledUpload : public testing::TestWithParam<uint32_t> {};

TEST_P(TiledUpload, UntilesAndSwapsEveryTexel) {
  const uint32_t endian = GetParam();
  UploadFixture fx;
  // 100 texels make three whole tiles and four texels over, and 40 rows reach into a second tile
  // row, so both loops of the fast tiled path run.
  const TextureLayout layout = Layout(6, 100, 40, true, endian);
  for (uint32_t y = 0; y < 40; ++y)
    for (uint32_t x = 0; x < 100; ++x) {
      const uint32_t stored = GpuEndianSwap(TexelValue(x, y), endian);  // swap is its own inverse
      std::memcpy(fx.memory.at(kBase) + Tiled2DOffset(x, y, layout.levels[0].pitch, 4), &stored, 4);
    }
  std::vector<TextureUploadCopy> copies;
  ASSERT_TRUE(PrepareTextureUpload(fx.memory, layout, fx.arena, copies));
  ASSERT_EQ(copies.size(), 1u);
  const TextureUploadCopy& c = copies[0];
  EXPECT_EQ(c.width, 100u);
  EXPECT_EQ(c.height, 40u);
  // 100 x 4 = 400 bytes, rounded up to a multiple of 256.
  EXPECT_EQ(c.row_pitch, 512u);
  EXPECT_EQ(c.format, HostFormat::R8G8B8A8_UNORM);
  for (uint32_t y = 0; y < 40; ++y)
    for (uint32_t x = 0; x < 100; ++x) {
      uint32_t v;
      std::memcpy(&v, fx.upload.get() + c.offset + y * c.row_pitch + x * 4, 4);
      ASSERT_EQ(v, TexelValue(x, y)) << x << "," << y;
    }
}

// Textures whose resolves hold red and blue exchanged: each word is swapped
// by the endian mode and then has red and blue exchanged, in whole tiles and
// in the texels of a partial tile alike (100 texels: three tiles and four).
TEST_P(TiledUpload, RedAndBlueAreExchangedAfterTheEndianSwap) {
  const uint32_t endian = GetParam();
  UploadFixture fx;
  TextureLayout layout = Layout(6, 100, 8, true, endian);
  layout.conversion = ConversionKind::CopySwapRedBlue;
  for (uint32_t y = 0; y < 8; ++y)
    for (uint32_t x = 0; x < 100; ++x) {
      const uint32_t stored = GpuEndianSwap(TexelValue(x, y), endian);
      std::memcpy(fx.memory.at(kBase) + Tiled2DOffset(x, y, layout.levels[0].pitch, 4), &stored, 4);
    }
  std::vector<TextureUploadCopy> copies;
  ASSERT_TRUE(PrepareTextureUpload(fx.memory, layout, fx.arena, copies));
  ASSERT_EQ(copies.size(), 1u);
  for (uint32_t y = 0; y < 8; ++y)
    for (uint32_t x = 0; x < 100; ++x)
      ASSERT_EQ(fx.Uploaded(copies[0], x, y, 4), SwapRedBlue(TexelValue(x, y))) << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(EndianModes, TiledUpload, testing::Values(0u, 1u, 2u, 3u));

// Tiled 8- and 16-byte blocks (wide texels and compressed blocks) take the
// table-driven row path: every block lands where the tiling rule puts it,
// each of its 32-bit words swapped by the endian mode.
struct WideTiledCase {
  uint32_t format, width, height, endian;
  uint32_t pitch_field;  // in 32 texels: whole tiles of blocks, as tiled textures have them
};
class WideTiledUpload : public testing::TestWithParam<WideTiledCase> {};

TEST_P(WideTiledUpload, BlocksUntiledAndEveryWordSwapped) {
  const WideTiledCase& p = GetParam();
  UploadFixture fx;
  const TextureLayout layout = Layout(p.format, p.width, p.height, true, p.endian, p.pitch_field);
  const TextureLevel& level = layout.levels[0];
  const uint32_t B = layout.format->bytes;
  // Gives each byte of a block its own value and varies it from block to block, modulo 256, so
  // that a neighbouring block or a wrong byte order shows.
  auto byte_of = [](uint32_t x, uint32_t y, uint32_t i) {
    return static_cast<uint8_t>(x * 7 + y * 13 + i * 29 + 1);
  };
  for (uint32_t y = 0; y < level.height; ++y)
    for (uint32_t x = 0; x < level.width; ++x)
      for (uint32_t i = 0; i < B; ++i)
        fx.memory.at(kBase)[Tiled2DOffset(x, y, level.pitch, B) + i] = byte_of(x, y, i);
  std::vector<TextureUploadCopy> copies;
  ASSERT_TRUE(PrepareTextureUpload(fx.memory, layout, fx.arena, copies));
  ASSERT_EQ(copies.size(), 1u);
  for (uint32_t y = 0; y < level.height; ++y)
    for (uint32_t x = 0; x < level.width; ++x)
      for (uint32_t word = 0; word < B / 4; ++word) {
        uint32_t stored = 0;
        // The bytes were stored one by one, so the word is put together lowest byte first, as the
        // host reads it, before the expected swap is applied.
        for (uint32_t i = 0; i < 4; ++i) stored |= uint32_t{byte_of(x, y, word * 4 + i)} << (8 * i);
        ASSERT_EQ(fx.Uploaded(copies[0], x, y, B, word), GpuEndianSwap(stored, p.endian))
            << x << "," << y << " word " << word;
      }
}

// Every case leaves a partial tile at the right: 80 texels are two tiles and 16, 70 are two and 6,
// 160 are 40 blocks or one tile and 8, and 144 are 36 blocks or one tile and 4.
INSTANTIATE_TEST_SUITE_P(
    Formats, WideTiledUpload,
    testing::Values(WideTiledCase{26, 80, 40, 2, 3}, WideTiledCase{26, 80, 40, 1, 3},
                    WideTiledCase{38, 70, 33, 2, 3}, WideTiledCase{38, 70, 33, 3, 3},
                    WideTiledCase{18, 160, 64, 2, 8}, WideTiledCase{20, 144, 40, 1, 8}));

// The red/blue swap copies whole texels: wide texels keep their size, so
// rows don't overlap and the last one stays inside its region (the swap said
// 4 bytes a texel for every size).
TEST(TextureUpload, RedBlueSwapKeepsWideTexelsWhole) {
  for (uint32_t bytes : {4u, 8u, 16u}) {
    EXPECT_EQ(OutputTexelBytes(ConversionKind::CopySwapRedBlue, bytes), bytes);
  }
  UploadFixture fx;
  TextureLayout layout = Layout(26, 80, 40, true, 2, 3);
  layout.conversion = ConversionKind::CopySwapRedBlue;
  const uint32_t B = layout.format->bytes;
  ASSERT_EQ(B, 8u);
  std::vector<TextureUploadCopy> copies;
  ASSERT_TRUE(PrepareTextureUpload(fx.memory, layout, fx.arena, copies));
  ASSERT_EQ(copies.size(), 1u);
  // 80 texels of 8 bytes are 640, aligned up to 768. Counting 4 bytes a texel would give 320 and a
  // pitch of 512, less than one row needs.
  EXPECT_GE(copies[0].row_pitch, 80u * B);
}

TEST(TextureUpload, Tiled565TexelsAreFoundThroughTheTilingAndConverted) {
  UploadFixture fx;
  // 70 x 33 texels at a pitch of 96 touch six tiles. Two lie wholly inside and are scattered in
  // one go; the other four have each texel tested against the region's edges.
  const TextureLayout layout = Layout(4, 70, 33, true, 2);
  for (uint32_t y = 0; y < 33; ++y)
    for (uint32_t x = 0; x < 70; ++x) {
      const uint16_t v = static_cast<uint16_t>(x * 33 + y * 2047);
      // Mode 2 reverses the four bytes of a 4-byte texel, but in a 2-byte texel it swaps just the
      // two.
      const uint16_t stored = __builtin_bswap16(v);
      std::memcpy(fx.memory.at(kBase) + Tiled2DOffset(x, y, layout.levels[0].pitch, 2), &stored, 2);
    }
  std::vector<TextureUploadCopy> copies;
  ASSERT_TRUE(PrepareTextureUpload(fx.memory, layout, fx.arena, copies));
  ASSERT_EQ(copies.size(), 1u);
  for (uint32_t y = 0; y < 33; ++y)
    for (uint32_t x = 0; x < 70; ++x)
      ASSERT_EQ(fx.Uploaded(copies[0], x, y, 4), Rgb565ToRgba8(static_cast<uint16_t>(x * 33 + y * 2047)))
          << x << "," << y;
}

// Tiled 16-bit textures converted a tile at a time give what each texel
// found through the tiling and converted alone gives: whole and partial
// tiles, regions starting inside a tile, every endian mode, the three
// converted formats and the plain 16-bit copy.
TEST(TextureUpload, Tiled16BitRegionsMatchTexelByTexelConversion) {
  struct Case {
    uint32_t format;
    uint32_t x_offset, y_offset, wide, high;
  };
  // The first and sixth cases consist of whole tiles. The second and fourth contain none: columns
  // 31 to 63 of rows 1 to 62 miss row 0 and row 63. The fifth is a single texel, and the last
  // keeps its 2-byte texels.
  const Case cases[] = {{4, 0, 0, 96, 64},  {4, 8, 16, 40, 20}, {3, 0, 0, 70, 33},
                        {3, 31, 1, 33, 62}, {15, 5, 3, 1, 1},   {15, 0, 32, 64, 32},
                        {10, 3, 0, 50, 40}};
  for (const Case& c : cases) {
    for (uint32_t endian = 0; endian < 4; ++endian) {
      const TextureLayout layout = Layout(c.format, 96, 64, true, endian);
      TextureLevel level = layout.levels[0];
      level.x_offset = c.x_offset;
      level.y_offset = c.y_offset;
      std::vector<uint8_t> src(level.size);
      for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<uint8_t>(i * 37 + (i >> 9));
      TextureRegion region;
      region.blocks_wide = c.wide;
      region.blocks_high = c.high;
      const uint32_t out_bytes = OutputTexelBytes(layout.conversion, 2);
      // Twelve spare bytes a row make the pitch differ from the row's length, so output rows
      // placed by length would be caught.
      region.row_pitch = c.wide * out_bytes + 12;
      std::vector<uint8_t> got(uint64_t{region.row_pitch} * c.high, 0xCD);
      FillTextureRegion(layout, level, src.data(), src.size(), region, got.data());
      for (uint32_t y = 0; y < c.high; ++y)
        for (uint32_t x = 0; x < c.wide; ++x) {
          // The expected texel takes the slow route: its offset from the tiling rule, then a
          // conversion of that one texel into a buffer of its own.
          const uint64_t at = Tiled2DOffset(x + c.x_offset, y + c.y_offset, level.pitch, 2);
          uint8_t want[4] = {};
          ConvertTexelRow(layout.conversion, 2, endian, src.data() + at, want, 1);
          ASSERT_EQ(std::memcmp(got.data() + uint64_t{y} * region.row_pitch + x * out_bytes, want,
                                out_bytes),
                    0)
              << "format " << c.format << " endian " << endian << " at " << x << "," << y;
        }
    }
  }
}

TEST(TextureUpload, PackedLevelsReadTheirOffsetsInTheTail) {
  UploadFixture fx;
  const TextureFetchFields f = texturetest::TiledMipped8888(kBase, kBase + 0x100000, true);
  const TextureLayout layout = ComputeTextureLayout(f, *FindTextureFormat(6));
  ASSERT_EQ(layout.packed_tail_start, 2u);
  const TextureLevel& l3 = layout.levels[3];  // 8 x 8 at (8, 0) of the tail
  ASSERT_EQ(l3.x_offset, 8u);
  ASSERT_EQ(l3.address, layout.levels[2].address);
  for (uint32_t y = 0; y < 8; ++y)
    for (uint32_t x = 0; x < 8; ++x) {
      const uint32_t v = TexelValue(x, y);
      // Level 3 shares its address with level 2, so its x offset of 8 is needed to find it;
      // without the + 8 the texels would land where the upload does not look for this level.
      std::memcpy(fx.memory.at(l3.address) + Tiled2DOffset(x + 8, y, l3.pitch, 4), &v, 4);
    }
  std::vector<TextureUploadCopy> copies;
  ASSERT_TRUE(PrepareTextureUpload(fx.memory, layout, fx.arena, copies));
  ASSERT_EQ(copies.size(), 7u);
  const TextureUploadCopy& c = copies[3];
  EXPECT_EQ(c.level, 3u);
  EXPECT_EQ(c.width, 8u);
  for (uint32_t y = 0; y < 8; ++y)
    for (uint32_t x = 0; x < 8; ++x) {
      uint32_t v;
      std::memcpy(&v, fx.upload.get() + c.offset + y * c.row_pitch + x * 4, 4);
      ASSERT_EQ(v, TexelValue(x, y));
    }
  for (const TextureUploadCopy& each : copies) EXPECT_EQ(each.offset % 512, 0u);
}

TEST(TextureUpload, Linear565ConvertsRowByRow) {
  UploadFixture fx;
  const TextureLayout layout = Layout(4, 3, 2, false, 1);
  const uint8_t texels[] = {0xF8, 0x00, 0x07, 0xE0, 0x00, 0x1F,   // row 0: blue, green, red
                            0xFF, 0xFF, 0x00, 0x00, 0xF8, 0x00};  // row 1
  std::memcpy(fx.memory.at(kBase), texels, 6);
  // The pitch counts texels, so the step to row 1 is twice that in bytes.
  std::memcpy(fx.memory.at(kBase) + layout.levels[0].pitch * 2, texels + 6, 6);
  std::vector<TextureUploadCopy> copies;
  ASSERT_TRUE(PrepareTextureUpload(fx.memory, layout, fx.arena, copies));
  ASSERT_EQ(copies.size(), 1u);
  const uint8_t* row0 = fx.upload.get() + copies[0].offset;
  const uint8_t* row1 = row0 + copies[0].row_pitch;
  const uint8_t expected0[] = {0, 0, 255, 255, 0, 255, 0, 255, 255, 0, 0, 255};
  const uint8_t expected1[] = {255, 255, 255, 255, 0, 0, 0, 255, 0, 0, 255, 255};
  EXPECT_EQ(std::memcmp(row0, expected0, 12), 0);
  EXPECT_EQ(std::memcmp(row1, expected1, 12), 0);
}

TEST(TextureUpload, EndingExactlyAtTheLimitIsAcceptedAndPastItRefused) {
  UploadFixture fx;
  testkit::LogCapture log;
  const TextureLayout layout = Layout(6, 64, 2, false, 0);  // 2 rows of 256 bytes
  std::vector<TextureUploadCopy> copies;
  // The texture needs 2 x 256 = 512 bytes, so this start fills the buffer to its last byte. The
  // upload refuses only an end beyond the buffer.
  fx.arena.used = kUploadBufferBytes - 512;
  ASSERT_TRUE(PrepareTextureUpload(fx.memory, layout, fx.arena, copies));
  EXPECT_EQ(fx.arena.used, kUploadBufferBytes);
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(copies[0].offset, kUploadBufferBytes - 512);
  fx.arena.used = kUploadBufferBytes - 512 + 1;  // rounds up to the end
  copies.clear();
  EXPECT_FALSE(PrepareTextureUpload(fx.memory, layout, fx.arena, copies));
  EXPECT_TRUE(copies.empty());
  EXPECT_FALSE(PrepareTextureUpload(fx.memory, layout, fx.arena, copies));
  EXPECT_EQ(log.Count("host render: upload buffer full this frame"), 1u);
}

TEST(TextureUpload, StopsWithSuccessAtTheFirstUnmappedLevel) {
  UploadFixture fx;
  // Mips outside the buffer.
  const TextureFetchFields f = texturetest::TiledMipped8888(kBase, 0x70000000, false);
  const TextureLayout layout = ComputeTextureLayout(f, *FindTextureFormat(6));
  std::vector<TextureUploadCopy> copies;
  // Level 0 maps and is copied; level 1 does not, and the call returns true at once instead of
  // trying the levels after it. False is kept for a full or unmapped upload buffer.
  EXPECT_TRUE(PrepareTextureUpload(fx.memory, layout, fx.arena, copies));
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(copies[0].level, 0u);
}

TEST(TextureUpload, CubeFacesEachGetABlock) {
  UploadFixture fx;
  TextureFetchFields f;
  f.type = 2;
  f.format = 18;
  f.width = f.height = 16;
  f.tiled = true;
  f.pitch_field = 1;
  f.base_address = kBase;
  f.dimension = kTextureCube;
  const TextureLayout layout = ComputeTextureLayout(f, *FindTextureFormat(18));
  std::vector<TextureUploadCopy> copies;
  ASSERT_TRUE(PrepareTextureUpload(fx.memory, layout, fx.arena, copies));
  // The one level yields a copy per face, in slice order, each read level.size bytes after the
  // previous one. Each is 4 x 4 blocks, reported as 16 texels wide.
  ASSERT_EQ(copies.size(), 6u);
  for (uint32_t i = 0; i < 6; ++i) {
    EXPECT_EQ(copies[i].slice, i);
    EXPECT_EQ(copies[i].width, 16u);
    EXPECT_EQ(copies[i].format, HostFormat::BC1_UNORM);
  }
}

}  // namespace
