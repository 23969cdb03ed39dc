/*
 * Checks the draw rules through the forms that take register values, so no register file has to be
 * set up. The scissor, primitive and skip-key tests run tables of cases and attach the case to
 * each failure message; the others compare single calls. Expected values are written out by hand
 * instead of being computed with the code's own formulas.
 */
#include "gpu/draw/draw_rules.h"

#include <gtest/gtest.h>

namespace {

// Packs two coordinates the way the registers hold them. The mask keeps 15 bits of a negative
// number's two's complement, so -4 is stored as 0x7FFC, and bit 31 stays clear for a case to set
// by itself.
uint32_t Pair(int32_t x, int32_t y) { return (uint32_t(x) & 0x7FFF) | (uint32_t(y) & 0x7FFF) << 16; }

// In the negative case 10 - 50 and 30 - 50 both fall below 0, so all four edges meet at 0. In the
// inverted case the right and bottom edges are pulled up to 300 and 400.
TEST(DrawScissor, OffsetClampAndOrder) {
  struct Case {
    const char* what;
    uint32_t offset, top_left, bottom_right;
    ScissorRect expected;
  } cases[] = {
      {"plain", 0, Pair(10, 20), Pair(100, 200), {10, 20, 100, 200}},
      {"window offset added", Pair(5, -4), Pair(10, 20), Pair(100, 200), {15, 16, 105, 196}},
      {"bit 31 drops the offset", Pair(5, -4), Pair(10, 20) | 0x80000000u, Pair(100, 200), {10, 20, 100, 200}},
      {"negative corners clamp to 0", Pair(-50, -50), Pair(10, 20), Pair(30, 40), {0, 0, 0, 0}},
      {"clamped to the surface", 0, Pair(0, 0), Pair(5000, 5000), {0, 0, 1280, 720}},
      {"never inverted", 0, Pair(300, 400), Pair(100, 200), {300, 400, 300, 400}},
  };
  for (const Case& c : cases) {
    const ScissorRect r = ComputeScissor(c.offset, c.top_left, c.bottom_right, 1280, 720);
    EXPECT_EQ(r.left, c.expected.left) << c.what;
    EXPECT_EQ(r.top, c.expected.top) << c.what;
    EXPECT_EQ(r.right, c.expected.right) << c.what;
    EXPECT_EQ(r.bottom, c.expected.bottom) << c.what;
  }
}

// 704 + 16 gives 720, the dropped offset leaves 704, and 704 - 800 is raised to 0.
TEST(DrawScissor, RowsNeededFollowTheOffsetRule) {
  EXPECT_EQ(SurfaceRowsNeeded(Pair(0, 16), Pair(0, 0), Pair(640, 704)), 720);
  EXPECT_EQ(SurfaceRowsNeeded(Pair(0, 16), Pair(0, 0) | 0x80000000u, Pair(640, 704)), 704);
  EXPECT_EQ(SurfaceRowsNeeded(Pair(0, -800), Pair(0, 0), Pair(640, 704)), 0);
}

TEST(DrawPrimitives, HostTopologyAndExpansion) {
  struct Case {
    uint32_t type;
    bool supported;
    uint32_t topology;
    bool expand;
  } cases[] = {{1, true, 1, false},  {2, true, 2, false},  {3, true, 3, false}, {4, true, 4, false},
               {5, true, 4, true},   {6, true, 5, false},  {13, true, 4, true}, {8, false, 0, false},
               {0, false, 0, false}, {7, false, 0, false}, {63, false, 0, false}};
  for (const Case& c : cases) {
    // 99 is no host topology, so a mapping that returned true without writing its output would
    // fail the comparison below.
    uint32_t topology = 99;
    bool expand = false;
    ASSERT_EQ(MapPrimitiveType(c.type, &topology, &expand), c.supported) << c.type;
    // For an unsupported type only the return value is checked; the table's topology and expand
    // are fillers.
    if (!c.supported) continue;
    EXPECT_EQ(topology, c.topology) << c.type;
    EXPECT_EQ(expand, c.expand) << c.type;
  }
}

TEST(DrawViewportRule, ScalesBySizeAndDepthInOrder) {
  // 1280x720 with the y scale negative (the usual flip) and a negative z scale.
  const float regs[6] = {640.0f, 640.0f, -360.0f, 360.0f, -1.0f, 1.0f};
  DrawViewport v = ComputeViewport(regs, 0, 0);
  EXPECT_FLOAT_EQ(v.x, 0.0f);
  EXPECT_FLOAT_EQ(v.y, 0.0f);
  EXPECT_FLOAT_EQ(v.width, 1280.0f);
  EXPECT_FLOAT_EQ(v.height, 720.0f);
  EXPECT_FLOAT_EQ(v.min_depth, 0.0f);
  EXPECT_FLOAT_EQ(v.max_depth, 1.0f);
  // The vertex offset moves only the origin, so the same registers now start at 8, -16.
  v = ComputeViewport(regs, 8, -16);
  EXPECT_FLOAT_EQ(v.x, 8.0f);
  EXPECT_FLOAT_EQ(v.y, -16.0f);
  // An x scale of 0 must give a width of exactly 0.
  const float empty[6] = {0.0f, 10.0f, 5.0f, 5.0f, 1.0f, 0.0f};
  EXPECT_FLOAT_EQ(ComputeViewport(empty, 0, 0).width, 0.0f);
}

TEST(DrawConstants, AlphaTestWord) {
  EXPECT_EQ(AlphaTestWord(0), 0u);
  EXPECT_EQ(AlphaTestWord(3), 0u);          // function without the enable
  EXPECT_EQ(AlphaTestWord(8 | 3), 0x302u);  // greater, on
  EXPECT_EQ(AlphaTestWord(8 | 0), 0x002u);  // never, on
  EXPECT_EQ(AlphaTestWord(8 | 7), 0u);      // always: nothing to test
  // Bits above the enable must not leak into the result: only 6 and the enable count, giving
  // 0x602.
  EXPECT_EQ(AlphaTestWord(0xFFF0 | 8 | 6), 0x602u);
}

TEST(DrawSkipKeys, ParsesTheEnvironmentText) {
  // The cases cover upper and lower case digits, leading blanks, the prefix, a full 64-bit key and
  // two different separators.
  struct Case {
    const char* text;
    std::vector<uint64_t> keys;
  } cases[] = {
      {"1A2B,ff", {0x1A2B, 0xFF}},
      {"", {}},
      {nullptr, {}},
      {"  0x00000000DEADBEEF", {0xDEADBEEF}},
      {"FFFFFFFFFFFFFFFF", {0xFFFFFFFFFFFFFFFFull}},
      {"12;0x34", {0x12, 0x34}},
      {"1A2B,", {0x1A2B, 0}},  // the text after the separator has no digits
  };
  for (const Case& c : cases) EXPECT_EQ(ParseSkipShaderKeys(c.text), c.keys) << (c.text ? c.text : "null");
}

}  // namespace
