// The frame log's value texts.
#include "gpu/diagnostics/framelog_text.h"

#include <gtest/gtest.h>

namespace {

// Pins both open bounds of the float range: 0.0001 and 100000 themselves print as hex, while 99999
// prints as a float.
TEST(VertexWordsText, FloatsOfASensibleSizeElseHex) {
  struct Case {
    uint32_t word;
    const char* text;
  } cases[] = {
      {0x3F800000, " 1"},         // 1.0
      {0x00000000, " 0"},         // 0.0
      {0x80000000, " -0"},        // -0.0 equals 0.0
      {0xBF000000, " -0.5"},
      {0x7F800000, " 7F800000"},  // infinity
      {0x7FC00000, " 7FC00000"},  // NaN
      {0x00000001, " 00000001"},  // a denormal
      {0x38D1B717, " 38D1B717"},  // 0.0001 itself is not strictly above
      {0x47C35000, " 47C35000"},  // 100000 itself
      {0x47C34F80, " 99999"},
  };
  // Each word is formatted alone, so the length limit plays no part; the hex word in the message
  // identifies a failing case.
  for (const Case& c : cases) EXPECT_EQ(VertexWordsText(&c.word, 1), c.text) << std::hex << c.word;
}

TEST(VertexWordsText, StopsBeforeTwoHundredCharacters) {
  const uint32_t words[40] = {};  // 40 x " 0"... then hex ones
  uint32_t hex[40];
  for (uint32_t& w : hex) w = 0x7F800000;
  // Two characters per zero, 40 times, stays below the limit, so all the words are kept.
  EXPECT_EQ(VertexWordsText(words, 40).size(), 80u);
  const std::string text = VertexWordsText(hex, 40);
  // A 23rd word would make 207 characters, so the text ends at 22 * 9 = 198.
  EXPECT_EQ(text.size(), 198u);  // 22 words of 9 characters
}

TEST(DrawNameText, KindModeAndRectangle) {
  const int32_t none[4] = {-1, -1, -1, -1};
  // The double dash is the separator followed by the minus sign of the third value.
  EXPECT_EQ(DrawNameText("draw", 4, 4, 3, 0, none), "draw m4 p4 n3 #0 rect -1,-1--1,-1");
  const int32_t rect[4] = {0, 0, 1280, 360};
  EXPECT_EQ(DrawNameText("internal", 4, 8, 3, 2, rect), "internal m4 p8 n3 #2 rect 0,0-1280,360");
}

}  // namespace
