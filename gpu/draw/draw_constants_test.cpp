/*
 * Checks the shared constant block, the reuse rule of uploaded constant groups and the byte order
 * of their copy. The buffers are prefilled with a pattern and are one word longer than needed, so
 * both stale words and writes past the end show up.
 */
#include "gpu/draw/draw_constants.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cstring>
#include <vector>

namespace {

// The whole block is compared at once, so a word written to the wrong place fails as surely as a
// missing one.
TEST(SharedConstants, EveryWordOfTheBlock) {
  const DrawTexture textures[] = {
      {3, 0, 7, 2},    // 2D: its slot again in the 3D words with bit 31
      {5, 1, 4, 9},    // 3D
      {31, 2, 6, 255}, // cube
      {6, 0, 0, 1},    // 2D slot 0: no 3D copy
  };
  uint32_t elements[32];
  for (uint32_t i = 0; i < 32; ++i) elements[i] = 0x688 | i << 12;
  SharedConstantInputs in;
  in.textures = textures;
  in.texture_count = 4;
  in.booleans_low = 0xABCD1234;
  in.booleans_high = 0x5678FFFF;
  in.alpha_reference = 0x3F000000;
  in.element_words = elements;
  std::vector<uint32_t> w(kSharedConstantWords + 1, 0xDEADBEEF);
  FillSharedConstants(in, w.data());
  std::vector<uint32_t> expected(kSharedConstantWords + 1, 0);
  expected[3] = 7;
  expected[32 + 3] = 7 | 0x80000000u;
  expected[32 + 5] = 4;
  expected[64 + 31] = 6;
  expected[96 + 3] = 2;
  expected[96 + 5] = 9;
  expected[96 + 31] = 255;
  expected[96 + 6] = 1;
  // Only the low 16 bits of each boolean register count: 0xABCD1234 and 0x5678FFFF make
  // 0xFFFF1234.
  expected[128] = 0x1234 | 0xFFFFu << 16;
  expected[132] = 0x3F000000;
  for (uint32_t i = 0; i < 32; ++i) expected[136 + i] = elements[i];
  for (uint32_t c = 0; c < 4; ++c) {
    expected[168 + c] = std::bit_cast<uint32_t>(-FLT_MAX);
    expected[172 + c] = std::bit_cast<uint32_t>(FLT_MAX);
  }
  expected[kSharedConstantWords] = 0xDEADBEEF;  // nothing written past the block
  EXPECT_EQ(w, expected);

  in.colour_edram_format_3 = true;
  // The buffer still holds the first result, so a zero in word 136 proves that the old element
  // words were cleared.
  in.element_words = nullptr;
  FillSharedConstants(in, w.data());
  for (uint32_t c = 0; c < 4; ++c) EXPECT_EQ(w[168 + c], 0u) << c;
  EXPECT_FLOAT_EQ(std::bit_cast<float>(w[172]), 31.875f);
  EXPECT_FLOAT_EQ(std::bit_cast<float>(w[174]), 31.875f);
  EXPECT_FLOAT_EQ(std::bit_cast<float>(w[175]), 1.0f);
  EXPECT_EQ(w[136], 0u);
}

TEST(ConstantUploads, ValidWhileCounterAndFrameMatch) {
  ConstantUploadRecord r;
  EXPECT_FALSE(r.Valid(0, 0)) << "nothing uploaded yet";
  // The values are the change counter, the frame, the offset and the made flag; the offset plays
  // no part in the validity check.
  r = {5, 9, 4096, true};
  EXPECT_TRUE(r.Valid(5, 9)) << "a second draw shares the upload";
  EXPECT_FALSE(r.Valid(6, 9)) << "the constants changed";
  EXPECT_FALSE(r.Valid(5, 10)) << "the next frame uploads again";
}

TEST(ConstantUploads, GroupIsCopiedInHostOrder) {
  std::vector<uint32_t> be(1024);
  for (uint32_t i = 0; i < 1024; ++i) be[i] = __builtin_bswap32(i * 3 + 1);
  std::vector<uint8_t> upload(kConstantGroupBytes + 4, 0xEE);
  CopyConstantGroup(be.data(), upload.data());
  uint32_t last;
  std::memcpy(&last, &upload[4092], 4);
  // Word 1023 starts at byte 4092 and holds 1023 * 3 + 1 = 3070.
  EXPECT_EQ(last, 1023u * 3 + 1);
  EXPECT_EQ(upload[0], 1);
  EXPECT_EQ(upload[4096], 0xEE);
}

}  // namespace
