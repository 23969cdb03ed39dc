/*
 * Checks the pipeline choice, its key record and the Xenos mapping tables against expected
 * numbers. The cull and depth-bias tests run tables of cases through ChoosePipeline, starting from
 * the inputs Triangles builds and changing just the values a case is about. They compare the plain
 * result fields and the record words together, so a rule that changed without reaching the key
 * would show up. The remaining tests cover the other record words, key equality and the lookup
 * functions, and no state carries over between tests.
 */
#include "gpu/pipelines/pipeline_state.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// The three keys and two formats are distinct, so a value stored in the wrong record word fails a
// comparison. Without depth the format is 0, as the inputs require when there is no surface.
PipelineInputs Triangles(bool depth = true) {
  PipelineInputs in;
  in.vertex_key = 0x1111;
  in.pixel_key = 0x2222;
  in.topology = 4;
  in.colour = true;
  in.colour_format = 28;
  in.depth = depth;
  in.depth_format = depth ? 19 : 0;
  in.vertex_input_key = 0x3333;
  return in;
}

// Scales of 1 and -1 with front face 0 leave the flipping terms false, so the cull bits map
// straight through. The other triangle cases flip one term at a time: front face 1 turns cull back
// into kCullFront.
TEST(PipelineState, CullRules) {
  struct Case {
    const char* what;
    uint32_t topology, mode;
    float x_scale, y_scale;
    uint32_t cull;
  } cases[] = {
      {"line with cull bits", 2, 3, 1, 1, kCullNone},
      {"line strip with cull back", 3, 2, 1, -1, kCullNone},
      {"both cull bits", 4, 3, 1, -1, kCullNone},
      {"no cull bits", 5, 4, 1, -1, kCullNone},
      {"cull back, positive y scale", 4, 2, 1, 1, kCullFront},
      {"cull back, negative y scale", 4, 2, 1, -1, kCullBack},
      {"cull front, negative y scale", 4, 1, 1, -1, kCullFront},
      {"cull back, front face 1", 4, 2 | 4, 1, -1, kCullFront},
      {"cull back, negative x scale", 5, 2, -1, -1, kCullFront},
  };
  for (const Case& c : cases) {
    PipelineRegisters r;
    r.mode_control = c.mode;
    r.x_scale = c.x_scale;
    r.y_scale = c.y_scale;
    PipelineInputs in = Triangles();
    in.topology = c.topology;
    const PipelineChoice p = ChoosePipeline(r, in);
    EXPECT_EQ(p.cull, c.cull) << c.what;
    EXPECT_EQ(p.words[8], c.cull) << c.what;
  }
}

// An offset becomes a bias by clamping it to -1..1 and multiplying by 16777216, so 0.25 gives
// 4194304.
TEST(PipelineState, DepthBiasRules) {
  struct Case {
    const char* what;
    uint32_t topology, depth_control, mode;
    bool depth;
    float front_offset, back_offset;
    int32_t bias;
    float slope;  // scale / 16: front scale 32, back scale 64
    bool biased;
  } cases[] = {
      {"front offset 2.0 is clamped to 1", 4, 2, 1u << 11, true, 2.0f, 0, 16777216, 2, true},
      {"front offset -0.5", 4, 2, 1u << 11, true, -0.5f, 0, -8388608, 2, true},
      {"depth test off: none", 4, 0, 1u << 11, true, 2.0f, 0, 0, 0, false},
      {"no depth surface: none", 4, 2, 1u << 11, false, 2.0f, 0, 0, 0, false},
      {"lines: none", 2, 2, 1u << 11, true, 2.0f, 0, 0, 0, false},
      {"back offset alone takes the back registers", 4, 2, 1u << 12, true, 0.25f, 0.5f, 8388608, 4, true},
      {"both offsets, cull front off: front", 5, 2, 3u << 11, true, 0.25f, 0.5f, 4194304, 2, true},
      {"both offsets, cull front on: back", 5, 2, 3u << 11 | 1, true, 0.25f, 0.5f, 8388608, 4, true},
      {"infinite offset: none", 4, 2, 1u << 11, true, std::numeric_limits<float>::infinity(), 0, 0, 0, false},
  };
  for (const Case& c : cases) {
    PipelineRegisters r;
    r.depth_control = c.depth_control;
    r.mode_control = c.mode;
    r.front_offset = c.front_offset;
    r.back_offset = c.back_offset;
    // The two scales differ so that the slope tells which side was read: 32 / 16 is 2 for the
    // front, 64 / 16 is 4 for the back.
    r.front_scale = 32.0f;
    r.back_scale = 64.0f;
    PipelineInputs in = Triangles(c.depth);
    in.topology = c.topology;
    const PipelineChoice p = ChoosePipeline(r, in);
    EXPECT_EQ(p.constant_bias, c.bias) << c.what;
    EXPECT_EQ(p.biased, c.biased) << c.what;
    if (c.biased) {
      EXPECT_FLOAT_EQ(p.slope_bias, c.slope) << c.what;
      // The high half is unsigned, so a bias of -8388608 has to be compared as 0xFF800000.
      EXPECT_EQ(p.words[0] >> 32, static_cast<uint32_t>(c.bias)) << c.what;
    } else {
      // A rejected offset must leave the slope half empty as well as the bias half.
      EXPECT_EQ(p.words[0], 0u) << c.what;
    }
  }
}

TEST(PipelineState, KeyWordsAndWhatChangesTheKey) {
  PipelineRegisters r;
  r.depth_control = 0x00000007;  // stencil, depth, write
  r.blend_control = 0x00010001;
  // The top byte, 0xAB, is outside the 24 bits the record keeps.
  r.stencil_refs = 0xAB123456;
  r.colour_mask = 0xF;
  const PipelineChoice p = ChoosePipeline(r, Triangles());
  EXPECT_EQ(p.words[1], 0x1111u);
  EXPECT_EQ(p.words[2], 0x2222u);
  EXPECT_EQ(p.words[3], 4u);
  EXPECT_EQ(p.words[4], 0x00010001u);
  EXPECT_EQ(p.words[5], 0xFu);
  EXPECT_EQ(p.words[6], 7u);
  EXPECT_EQ(p.words[7], 0x123456u);
  EXPECT_EQ(p.words[9], 28u);
  EXPECT_EQ(p.words[10], 19u);
  EXPECT_EQ(p.words[11], 0x3333u);
  // The registers still ask for depth and stencil here; the absent surface alone has to clear the
  // three words.
  const PipelineChoice no_depth = ChoosePipeline(r, Triangles(false));
  EXPECT_EQ(no_depth.words[6], 0u);
  EXPECT_EQ(no_depth.words[7], 0u);
  EXPECT_EQ(no_depth.words[10], 0u);
  // A second, separately built choice must hash the same, since the key depends on the words'
  // values.
  EXPECT_EQ(PipelineKeyOf(p), PipelineKeyOf(ChoosePipeline(r, Triangles())));
  PipelineRegisters mask = r;
  mask.colour_mask = 0x7;
  EXPECT_NE(PipelineKeyOf(p), PipelineKeyOf(ChoosePipeline(mask, Triangles())));
  PipelineRegisters stencil_off = r;
  // 6 clears the stencil bit and keeps the other two, so the references drop out although depth
  // stays on.
  stencil_off.depth_control = 6;
  EXPECT_EQ(ChoosePipeline(stencil_off, Triangles()).words[7], 0u);
}

// Rows 17 and 31 lie past the end of the 17-entry tables and must come back as ONE (2) through the
// range check.
TEST(PipelineState, MappingTables) {
  // Xenos factor: colour, alpha (D3D12_BLEND numbers).
  const uint32_t factors[][3] = {{0, 1, 1},   {1, 2, 2},   {3, 2, 2},   {4, 3, 5},   {5, 4, 6},   {6, 5, 5},
                                 {7, 6, 6},   {8, 9, 7},   {9, 10, 8},  {10, 7, 7},  {11, 8, 8},  {12, 14, 14},
                                 {13, 15, 15}, {14, 14, 14}, {15, 15, 15}, {16, 11, 11}, {17, 2, 2}, {31, 2, 2}};
  for (const auto& f : factors) {
    EXPECT_EQ(BlendFactorForColour(f[0]), f[1]) << f[0];
    EXPECT_EQ(BlendFactorForAlpha(f[0]), f[2]) << f[0];
  }
  const uint32_t ops[8] = {1, 2, 4, 5, 3, 1, 1, 1};  // add, subtract, min, max, reverse subtract, add...
  for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(BlendOpOf(i), ops[i]) << i;
  for (uint32_t i = 0; i < 8; ++i) {
    EXPECT_EQ(CompareFuncOf(i), i + 1);
    EXPECT_EQ(StencilOpOf(i), i + 1);
  }
  EXPECT_FALSE(BlendEnabled(0x00010001));
  EXPECT_FALSE(BlendEnabled(0xE000E000u | 0x00010001));  // bits outside the fields don't count
  // Both halves differ from 0x0001 within the masked bits, which is enough to count as blending.
  EXPECT_TRUE(BlendEnabled(0x07010701));
}

}  // namespace
