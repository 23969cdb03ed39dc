// The SSSE3 block runs against the block decoders of dxt_block.h, block by
// block: every format, byte order and a few swizzles, random blocks with the
// mode edges (equal end colours, equal end alphas) forced in.
#include "mods/xpr/dxt_runs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "mods/xpr/dxt_block.h"

namespace {

// Undoes the stored byte order separately from the runs, so the expected texels don't rest on the
// code under test. Stored bytes 1 2 3 4 become 2 1 4 3 in order 1 and 4 3 2 1 in order 2; orders 0
// and 3 keep them.
uint32_t GpuWord(const uint8_t* p, uint32_t endian) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  if (endian == 1) return ((v & 0x00FF00FFu) << 8) | ((v >> 8) & 0x00FF00FFu);
  if (endian == 2) return __builtin_bswap32(v);
  return v;
}

// Selectors 0-3 a component, 5 one, 4, 6 and 7 zero.
uint32_t Swizzled(uint32_t xyzw, uint32_t selectors) {
  uint32_t out = 0;
  for (int c = 0; c < 4; ++c) {
    // Three bits for each output byte, lowest first: 0x688 gives 0, 1, 2, 3 (identity), 0x0D1
    // gives 1, 2, 3, 0.
    const uint32_t s = (selectors >> (3 * c)) & 7;
    const uint32_t v = s <= 3 ? (xyzw >> (8 * s)) & 0xFF : s == 5 ? 0xFF : 0;
    out |= v << (8 * c);
  }
  return out;
}

TEST(DxtRuns, GiveTheBlockDecodersTexels) {
  if (!mods::DxtRunsAvailable()) GTEST_SKIP() << "no SSSE3 here";
  constexpr size_t kBlocks = 2048;
  std::mt19937 rng(41);
  for (uint32_t format : {18u, 19u, 20u}) {
    const size_t unit = format == 18 ? 8 : 16;
    std::vector<uint8_t> blocks(kBlocks * unit);
    for (auto& b : blocks) b = uint8_t(rng());
    // Random 16-bit end colours are seldom equal, so every seventh block is altered. Seven is odd,
    // so i alternates between even and odd, and the odd ones get equal colours, which stay equal
    // under every byte order.
    for (size_t i = 0; i < kBlocks; i += 7) {
      uint8_t* b = &blocks[i * unit];
      const size_t colour = format == 18 ? 0 : 8;
      if (i % 2) std::memcpy(b + colour + 2, b + colour, 2);  // c0 == c1 in stored order
      if (format == 20) b[1] = b[0];                            // a0 == a1
    }
    for (uint32_t endian = 0; endian < 4; ++endian) {
      for (uint32_t swizzle : {0x688u, 0x0D1u, 0x5u | 4u << 3 | 2u << 6 | 7u << 9, 0x6u | 3u << 3 | 0u << 6 | 1u << 9}) {
        SCOPED_TRACE(::testing::Message() << "format " << format << " order " << endian << " swizzle " << swizzle);
        const size_t row_bytes = 16 * kBlocks;
        // The filler is not zero, so a texel left unwritten can't pass for a decoded zero.
        std::vector<uint8_t> out(4 * row_bytes, 0xEE);
        // With no offsets the blocks are expected side by side, block i starting 16 * i bytes into
        // each row.
        mods::DecodeDxtRun({format, endian, swizzle}, {blocks.data(), kBlocks, nullptr, out.data(), row_bytes});
        int wrong = 0;
        for (size_t i = 0; i < kBlocks && wrong < 5; ++i) {
          uint8_t gpu[16];
          for (size_t k = 0; k < unit; k += 4) {
            const uint32_t w = GpuWord(&blocks[i * unit + k], endian);
            std::memcpy(gpu + k, &w, 4);
          }
          mods::DxtTexels want;
          if (format == 18) mods::DecodeDxt1Block(gpu, want);
          if (format == 19) mods::DecodeDxt3Block(gpu, want);
          if (format == 20) mods::DecodeDxt5Block(gpu, want);
          for (int t = 0; t < 16; ++t) {
            uint32_t got;
            // Texel 6 of block 2 is row 1, column 2: row_bytes + 32 + 8.
            std::memcpy(&got, &out[(t / 4) * row_bytes + 16 * i + 4 * (t % 4)], 4);
            if (got != Swizzled(want.texel[t], swizzle)) {
              ADD_FAILURE() << "block " << i << " texel " << t << ": " << std::hex << got << " instead of "
                            << Swizzled(want.texel[t], swizzle);
              ++wrong;
              // Leaves only the texel loop, so a block counts once and the fifth wrong block ends
              // this combination.
              break;
            }
          }
        }
      }
    }
  }
}

TEST(DxtRuns, BlocksGoWhereTheOffsetsSay) {
  if (!mods::DxtRunsAvailable()) GTEST_SKIP() << "no SSSE3 here";
  // Two DXT1 blocks of one colour each, the second written first.
  const uint8_t blocks[16] = {0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0, 0x1F, 0x00, 0x1F, 0x00, 0, 0, 0, 0};
  // Byte offsets into the output: the first stored block goes 16 bytes (four texels) right, the
  // second to the left edge.
  const uint32_t offsets[2] = {16, 0};
  std::vector<uint8_t> out(4 * 32, 0);
  mods::DecodeDxtRun({18, 0, 0x688}, {blocks, 2, offsets, out.data(), 32});
  for (int r = 0; r < 4; ++r) {
    uint32_t left, right;
    std::memcpy(&left, &out[r * 32], 4);
    std::memcpy(&right, &out[r * 32 + 16], 4);
    // The word is little-endian, so its top bytes are alpha, then blue.
    EXPECT_EQ(left, 0xFFFF0000u) << r;   // blue (0x001F)
    EXPECT_EQ(right, 0xFF0000FFu) << r;  // red (0xF800)
  }
}

}  // namespace
