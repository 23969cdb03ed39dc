/*
 * Checks the scatter of resolved texels into tiled memory against a plain texel-by-texel
 * reference, a hand-made texel and a rectangle that runs past the destination. Later tests go one
 * level up, where guest memory is written, fingerprints are refreshed and write-backs are counted.
 * That count is shared by the whole process, so tests compare it with a value read beforehand.
 */
#include "gpu/edram/resolve_writeback.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "gpu/edram/tiling_table.h"
#include "gpu/gpu_endian.h"
#include "gpu/shaders/region_fingerprint.h"
#include "tests/support/log_capture.h"

namespace {

constexpr uint32_t kBase = 0x10000000;

std::vector<uint8_t> Texels(uint32_t count, uint32_t seed) {
  std::vector<uint8_t> v(count * 4);
  std::mt19937 rng(seed);
  for (auto& b : v) b = static_cast<uint8_t>(rng());
  return v;
}

// The write-back texel by texel, as the rule states it.
void ReferenceScatter(const uint8_t* texels, uint8_t* dest, const ResolveScatter& s) {
  // Offsets are not checked against byte_size here, so the rectangle must lie inside the target.
  for (uint32_t i = 0; i < s.height; ++i)
    for (uint32_t j = 0; j < s.width; ++j) {
      uint32_t v;
      std::memcpy(&v, texels + (i * s.row_length + j) * 4, 4);
      if ((s.dest_info >> 24) & 1) v = SwapRedBlue(v);
      v = GpuEndianSwap(v, s.dest_info & 3);
      const uint64_t at = TiledTexelOffset(TilingTable(4), s.x + j, s.y + i, s.target_width);
      std::memcpy(dest + at, &v, 4);
    }
}

struct ScatterCase {
  uint32_t x, y, width, height, info;
};
class ResolveScatterRects : public testing::TestWithParam<ScatterCase> {};

TEST_P(ResolveScatterRects, MatchesTheTexelByTexelRule) {
  const ScatterCase c = GetParam();
  ResolveScatter s;
  s.target_width = 100;
  s.byte_size = TiledSurfaceBytes(100, 80, 4);
  s.x = c.x, s.y = c.y, s.width = c.width, s.height = c.height;
  // Rows are padded to a multiple of 64 texels (61 becomes 64, 100 becomes 128), so row_length
  // differs from width.
  s.row_length = (c.width + 63) & ~63u;
  s.dest_info = c.info;
  const std::vector<uint8_t> texels = Texels(s.row_length * c.height, c.x * 7 + c.y);
  // Both buffers start with the same filler, so the comparison also catches a write outside the
  // rectangle.
  std::vector<uint8_t> fast(s.byte_size, 0xEE), reference(s.byte_size, 0xEE);
  ScatterResolveTexels(texels.data(), fast.data(), s);
  ReferenceScatter(texels.data(), reference.data(), s);
  EXPECT_EQ(fast, reference);
}

// The rectangles cover the whole target, an odd start that crosses tiles, the tile edge at row 32,
// a single row, and the target's far corner at 64 + 36 = 100 by 64 + 16 = 80.
INSTANTIATE_TEST_SUITE_P(
    Rects, ResolveScatterRects,
    testing::Values(ScatterCase{0, 0, 100, 80, 2}, ScatterCase{3, 5, 61, 40, 1},
                    ScatterCase{33, 31, 7, 3, 0x01000002}, ScatterCase{1, 0, 2, 1, 3},
                    ScatterCase{64, 64, 36, 16, 0x01000000}));

// The red/blue exchange comes first and turns rgba into bgra, then mode 2 reverses the four bytes
// to argb. Texel (0, 0) has tiled offset 0, so the result is at the front.
TEST(ResolveScatter, EndianTwoWithSwapTurnsRgbaIntoArgb) {
  ResolveScatter s;
  s.target_width = 32;
  s.byte_size = TiledSurfaceBytes(32, 32, 4);
  s.width = s.height = 1;
  s.row_length = 64;
  s.dest_info = 0x01000002;
  const uint8_t texel[4] = {'r', 'g', 'b', 'a'};
  std::vector<uint8_t> dest(s.byte_size, 0);
  ScatterResolveTexels(texel, dest.data(), s);
  EXPECT_EQ(std::string(dest.begin(), dest.begin() + 4), "argb");
}

TEST(ResolveScatter, StaysInsideTheDestination) {
  ResolveScatter s;
  s.target_width = 32;
  s.byte_size = TiledSurfaceBytes(32, 32, 4);  // one tile
  s.y = 20;
  s.width = 32;
  s.height = 40;  // reaches 28 rows past the tile
  s.row_length = 64;
  const std::vector<uint8_t> texels = Texels(64 * 40, 1);
  // Rows 32 and 33 of the first eight columns would fill exactly the 64 guard bytes after the
  // 4096-byte tile, so a missed bound shows up there.
  std::vector<uint8_t> dest(s.byte_size + 64, 0xAB);
  ScatterResolveTexels(texels.data(), dest.data(), s);
  for (size_t i = s.byte_size; i < dest.size(); ++i) ASSERT_EQ(dest[i], 0xAB) << i;
}

TEST(WriteResolveToGuest, WritesRefreshesFingerprintsAndCounts) {
  BufferPhysicalMemory memory(kBase, TiledSurfaceBytes(64, 64, 4));
  ResolveScatter s;
  s.target_width = 64;
  s.byte_size = TiledSurfaceBytes(64, 64, 4);
  s.x = 0, s.y = 0, s.width = 64, s.height = 32;
  s.row_length = 64;
  s.dest_info = 2;
  const std::vector<uint8_t> texels = Texels(64 * 32, 9);
  // The write covers rows 0 to 31, so the first rectangle overlaps it and the one starting at row
  // 40 does not.
  std::vector<ResolveRect> rects = {{0, 0, 16, 16, 1, 0}, {0, 40, 16, 16, 2, 0}};
  uint64_t region = 0;
  const uint32_t before = ResolveWriteBacksPerformed();
  ASSERT_TRUE(WriteResolveToGuest(memory, kBase, texels.data(), s, region, rects));
  EXPECT_EQ(ResolveWriteBacksPerformed(), before + 1);
  EXPECT_EQ(region, FingerprintRegion(memory, kBase, s.byte_size));
  EXPECT_NE(region, 0u);
  EXPECT_EQ(rects[0].fingerprint, ResolveFingerprint(memory, kBase, 64, rects[0]));
  EXPECT_EQ(rects[1].fingerprint, 0u);  // does not overlap the written rows
  uint32_t first;
  std::memcpy(&first, memory.at(kBase), 4);
  uint32_t source;
  std::memcpy(&source, texels.data(), 4);
  EXPECT_EQ(first, __builtin_bswap32(source));
}

TEST(WriteResolveToGuest, UnmappedDestinationWritesNothingButCounts) {
  // The target needs 64 x 64 x 4 = 16384 bytes but only 4096 are there; the value 77 below shows
  // that the region fingerprint is left alone.
  BufferPhysicalMemory memory(kBase, 4096);  // smaller than the target
  ResolveScatter s;
  s.target_width = 64;
  s.byte_size = TiledSurfaceBytes(64, 64, 4);
  s.width = s.height = 8;
  s.row_length = 64;
  const std::vector<uint8_t> texels = Texels(64 * 8, 3);
  std::vector<ResolveRect> rects;
  uint64_t region = 77;
  const uint32_t before = ResolveWriteBacksPerformed();
  EXPECT_FALSE(WriteResolveToGuest(memory, kBase, texels.data(), s, region, rects));
  EXPECT_EQ(ResolveWriteBacksPerformed(), before + 1);
  EXPECT_EQ(region, 77u);
  for (uint8_t b : memory.bytes()) ASSERT_EQ(b, 0);
}

TEST(CountResolveWriteBack, LogsTheFirstAndEveryThousandth) {
  testkit::LogCapture log;
  // Any 2000 write-backs in a row hold exactly two whose count before them
  // is a multiple of 1000.
  for (uint32_t i = 0; i < 2000; ++i) CountResolveWriteBack(0x1234000, 2, 3);
  // For example, counts of 2 to 2001 before the calls include 1000 and 2000.
  EXPECT_EQ(log.Count("resolves written to guest memory (01234000, 2x3)"), 2u);
}

}  // namespace
