/*
 * Pins packing, unpacking and the 7e3 code to exact values worked out by hand. Packing is checked
 * for clamping, NaN and refused formats, the 7e3 pair by a round trip over its 1024 codes, and
 * unpacking with one packed value per format.
 */
#include "gpu/edram/clear_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(PackClearColour, EightBitChannelsClampedAndRounded) {
  uint32_t packed = 0;
  // 0.5 * 255 + 0.5 = 128, which is 0x80, and the alpha of 2.0 is clamped to 0xFF.
  ASSERT_TRUE(PackClearColour({1.0f, 0.5f, 0.0f, 2.0f}, 0, packed));
  EXPECT_EQ(packed, 0xFF0080FFu);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // 0.002 * 255 is 0.51, just enough to round up to 1.
  ASSERT_TRUE(PackClearColour({nan, -1.0f, 0.002f, 1.0f}, 0, packed));
  EXPECT_EQ(packed, 0xFF010000u);
}

TEST(PackClearColour, TenBitAndFloatFormats) {
  uint32_t packed = 0;
  ASSERT_TRUE(PackClearColour({1.0f, 0.0f, 0.5f, 1.0f}, 2, packed));
  EXPECT_EQ(packed, 1023u | 0u << 10 | 512u << 20 | 3u << 30);
  // 100 is clamped to the top code 0x3FF, and alpha 0.34 * 3 = 1.02 rounds to 1.
  ASSERT_TRUE(PackClearColour({0.25f, 31.875f, 100.0f, 0.34f}, 3, packed));
  EXPECT_EQ(packed, 0x80u | 0x3FFu << 10 | 0x3FFu << 20 | 1u << 30);
  // Format 14 stores the raw bits of the first channel, so the negative value is kept unclamped.
  ASSERT_TRUE(PackClearColour({-2.5f, 0, 0, 0}, 14, packed));
  EXPECT_EQ(packed, 0xC0200000u);
}

TEST(PackClearColour, OtherFormatsWriteNothing) {
  // A recognisable start value shows that a refused format leaves the output alone.
  uint32_t packed = 0x12345678;
  EXPECT_FALSE(PackClearColour({1, 1, 1, 1}, 5, packed));
  EXPECT_FALSE(PackClearColour({1, 1, 1, 1}, 7, packed));
  EXPECT_EQ(packed, 0x12345678u);
}

TEST(SevenEThree, CodesAndValues) {
  EXPECT_EQ(Encode7e3(0.0f), 0u);
  EXPECT_EQ(Encode7e3(-1.0f), 0u);
  EXPECT_EQ(Encode7e3(std::numeric_limits<float>::quiet_NaN()), 0u);
  EXPECT_EQ(Encode7e3(0.1f), 51u);  // round(51.2)
  EXPECT_EQ(Encode7e3(0.25f), 0x80u);
  EXPECT_EQ(Encode7e3(1.0f), 3u << 7);
  EXPECT_EQ(Encode7e3(31.875f), 0x3FFu);
  EXPECT_EQ(Encode7e3(1000.0f), 0x3FFu);
  EXPECT_FLOAT_EQ(Decode7e3(0x3FF), 31.875f);
  EXPECT_FLOAT_EQ(Decode7e3(3u << 7), 1.0f);
  // Exponent 0 has no implicit leading 1: 64 / 512 = 0.125.
  EXPECT_FLOAT_EQ(Decode7e3(64), 0.125f);
  // Every code survives a round trip.
  for (uint32_t code = 0; code < 1024; ++code) EXPECT_EQ(Encode7e3(Decode7e3(code)), code) << code;
}

TEST(ConvertClearValue, ByFormat) {
  const ClearColour c8 = ConvertClearValue(0xFF0080FFu, 0);
  EXPECT_FLOAT_EQ(c8[0], 1.0f);
  EXPECT_FLOAT_EQ(c8[1], 128.0f / 255.0f);
  EXPECT_FLOAT_EQ(c8[2], 0.0f);
  EXPECT_FLOAT_EQ(c8[3], 1.0f);
  const ClearColour c10 = ConvertClearValue(1023u | 512u << 20 | 2u << 30, 2);
  EXPECT_FLOAT_EQ(c10[0], 1.0f);
  EXPECT_FLOAT_EQ(c10[2], 512.0f / 1023.0f);
  EXPECT_FLOAT_EQ(c10[3], 2.0f / 3.0f);
  const ClearColour cf = ConvertClearValue(0x80u | (3u << 7) << 10 | 0x3FFu << 20 | 3u << 30, 3);
  EXPECT_FLOAT_EQ(cf[0], 0.25f);
  EXPECT_FLOAT_EQ(cf[1], 1.0f);
  EXPECT_FLOAT_EQ(cf[2], 31.875f);
  EXPECT_FLOAT_EQ(cf[3], 1.0f);
  const ClearColour c32 = ConvertClearValue(0x3F800000u, 14);
  // Compared exactly, since format 14 copies bits and does no arithmetic.
  EXPECT_EQ(c32, (ClearColour{1.0f, 0.0f, 0.0f, 1.0f}));
}

}  // namespace
