// Draw execution with the registers set directly: resolves, skips, the
// internal clears of the D3D library and shader selection.
#include "gpu/draw/execute_draw.h"

#include <cstring>

#include "gpu/draw/active_shaders.h"
#include "gpu/draw/draw_counters.h"
#include "gpu/draw/game_draw.h"
#include "gpu/draw/internal_draw.h"
#include "gpu/draw/skip_draw.h"
#include "gpu/edram/edram_registers.h"
#include "gpu/targets/edram_surfaces.h"
#include "gpu/targets/resolve_targets.h"
#include "runtime/memory/guest_bytes.h"
#include "tests/support/log_capture.h"
#include "tests/support/pm4_stream.h"
#include "tests/support/renderer_fixture.h"

namespace {

// The low three bits of the mode register choose the kind of draw. These tests use 4 for colour
// and depth drawing, 6 for a copy and 0 for a mode that is neither.
constexpr uint32_t kModeControl = 0x2208, kColourMask = 0x2104, kDepthControl = 0x2200, kViewportEnables = 0x2206;
constexpr uint32_t kRectangleList = 8, kTriangleList = 4;

uint32_t Bits(float f) {
  uint32_t v;
  std::memcpy(&v, &f, 4);
  return v;
}

// A vertex shader whose first instruction after the header fetches four
// floats through fetch constant 0 with the given stride.
std::vector<uint32_t> ClearShader(uint32_t stride) {
  // Only the sixth word depends on the stride, so a new stride also makes new microcode.
  return {0x11111111, 0x22222222, 0x33333333, 0x00000000, 38u << 16, stride, 0x44444444, 0, 0};
}

// Shader selection, skips and counters are global, so they are reset before each test. The
// register defaults put colour and depth at EDRAM base 0, which the aliasing test relies on.
class Draws : public testkit::RendererFixture {
 protected:
  void SetUp() override {
    RendererFixture::SetUp();
    ResetShadersForTests();
    ResetGameDrawsForTests();
    ResetSkippedDrawsForTests();
    RunCounters() = FrameCounters{};
    Reg(RB_SURFACE_INFO, 1280);
    Reg(RB_COLOR_INFO, 0);
    Reg(RB_DEPTH_INFO, 0);
    Reg(PA_SC_WINDOW_SCISSOR_TL, 0);
    // Right edge in the low half, bottom edge in the high half: the shift binds tighter than the
    // or, giving 1280 by 720.
    Reg(PA_SC_WINDOW_SCISSOR_BR, 1280 | 720 << 16);
    vertices_ = pm4test::AllocPhysical(4096);
  }
  void TearDown() override {
    pm4test::FreePhysical(vertices_);
    ResetShadersForTests();
    RendererFixture::TearDown();
  }
  // Source select 2 means the vertices are counted off from 0 and no index buffer is read.
  static DrawPacket Packet(uint32_t primitive, uint32_t count = 3) {
    DrawPacket p;
    p.primitive_type = primitive;
    p.index_count = count;
    p.source_select = 2;
    return p;
  }
  // Three vertices of `stride` dwords, big-endian, x y z then r g b a.
  void Vertices(const float (*v)[7], uint32_t stride) {
    // The shader's stride must match the layout written below, since the rectangle is read back
    // with the stride found in the microcode.
    const std::vector<uint32_t> shader = ClearShader(stride);
    SelectShader(0, shader.data(), static_cast<uint32_t>(shader.size()));
    Reg(kRegFetchConstants, vertices_.physical | 3);
    Reg(kRegFetchConstants + 1, 2);  // endian mode 2: 32-bit words swapped
    // Stopping at the stride keeps a vertex inside its own slot. With stride 6 the seventh value,
    // alpha, is left out instead of landing on the next vertex's x.
    for (uint32_t i = 0; i < 3; ++i)
      for (uint32_t k = 0; k < std::min(stride, 7u); ++k)
        StoreBE32(GuestToHost(vertices_.guest + 4 * (i * stride + k)), Bits(v[i][k]));
  }
  // Uses find, so asking about a reason that has not occurred adds no entry and the tests can
  // still check the map's size.
  uint64_t Skipped(uint64_t reason) {
    auto it = SkippedDraws().find(reason);
    return it == SkippedDraws().end() ? 0 : it->second.count;
  }

  pm4test::PhysicalBlock vertices_;
};

TEST_F(Draws, CopyModeResolvesAndOtherModesSkipOnce) {
  ASSERT_NE(GetEdramSurface(0, false, 720), nullptr);
  Reg(kModeControl, 6);
  Reg(RB_COPY_CONTROL, 3u << 20);
  RunDraw(Packet(kRectangleList));
  EXPECT_EQ(Resolves().resolves_total, 1u);
  EXPECT_EQ(RunCounters().resolves, 1u);

  testkit::LogCapture log;
  Reg(kModeControl, 0);
  RunDraw(Packet(kRectangleList));
  RunDraw(Packet(kRectangleList));
  EXPECT_EQ(Skipped(kSkipEdramMode), 2u);
  EXPECT_EQ(log.Count("host render: draw skipped (EDRAM mode not colour or depth)"), 1u);
  // The count of 0 adds no skip but still counts as a draw: one resolve, two skips and this one
  // make the 4 expected below.
  RunDraw(Packet(kRectangleList, 0));
  EXPECT_EQ(Skipped(kSkipEdramMode), 2u) << "a draw of no indices does nothing";
  EXPECT_EQ(RunCounters().draws, 4u);
}

// Draws of the game's own shaders: each check in its order, with its reason.
TEST_F(Draws, GameShaderDrawsSkipByTheFirstCheckThatFails) {
  static const ShaderCacheEntry translation = {0x1234, 0, 64, {}};
  auto vertex = std::make_shared<ShaderDesc>();
  auto pixel = std::make_shared<ShaderDesc>();
  pixel->pixel = true;
  // With no vertex input to be built, the furthest these draws can get is kSkipVertexInput, so no
  // surface or pipeline is needed.
  vertex->vertex_fetches = {{0, 0, 5}};  // past the microcode: no vertex input
  ActiveShaders().vertex = vertex;
  ActiveShaders().pixel = pixel;
  Reg(kModeControl, 4);
  Reg(kColourMask, 0xF);
  Reg(kViewportEnables, 0x3F);
  RunDraw(Packet(kTriangleList));
  EXPECT_EQ(Skipped(kSkipNoTranslation), 1u);
  vertex->cache_entry = &translation;
  RunDraw(Packet(kTriangleList));
  EXPECT_EQ(Skipped(kSkipNoTranslation), 2u) << "the pixel shader has none";
  pixel->cache_entry = &translation;

  // The rows follow the order of the checks in RunGameDraw. The first two would also fail on the
  // vertex input, but the viewport enables are tested first: 0x3E lacks bit 0 and 0x1F lacks bit
  // 5.
  struct Case {
    uint32_t enables, primitive;
    uint64_t reason;
  } cases[] = {
      {0x3E, kTriangleList, kSkipScreenSpace},  // any enable clear
      {0x1F, kTriangleList, kSkipScreenSpace},
      {0x3F, kRectangleList, kSkipPrimitiveBase + kRectangleList},  // reason 24
      {0x3F, 11, kSkipPrimitiveBase + 11},
      {0x3F, kTriangleList, kSkipVertexInput},
      {0x3F, 5, kSkipVertexInput},  // a fan passes as an expanded list
  };
  for (const Case& c : cases) {
    // Starting from an empty map lets the size check below prove that a draw records one reason
    // and not a second one as well.
    ResetSkippedDrawsForTests();
    Reg(kViewportEnables, c.enables);
    RunDraw(Packet(c.primitive));
    EXPECT_EQ(Skipped(c.reason), 1u) << c.enables << " " << c.primitive;
    EXPECT_EQ(SkippedDraws().size(), 1u);
  }
  EXPECT_EQ(kSkipPrimitiveBase + kRectangleList, 24u);
  ActiveShaders() = ActiveShaderState{};
}

// SetUp left no game shaders active, so the draw takes the internal path. With the colour mask and
// the depth control both 0 there is nothing to clear, and no vertices are needed.
TEST_F(Draws, InternalDrawWritingNothingIsCountedNotSkipped) {
  Reg(kModeControl, 4);
  Reg(kColourMask, 0);
  Reg(kDepthControl, 0);
  RunDraw(Packet(kRectangleList));
  EXPECT_EQ(RunCounters().internal_draws, 1u);
  EXPECT_TRUE(SkippedDraws().empty());
}

// An internal clear has to be a rectangle list. Another primitive is skipped and does not reach
// the internal draw counter.
TEST_F(Draws, InternalTriangleListIsSkippedAsInternal) {
  Reg(kModeControl, 4);
  Reg(kColourMask, 0xF);
  RunDraw(Packet(kTriangleList));
  EXPECT_EQ(Skipped(kSkipInternalShader), 1u);
  EXPECT_EQ(RunCounters().internal_draws, 0u);
}

TEST_F(Draws, ClearRectangleIsClampedToTheEdram) {
  // The rectangle is the box around the three corners: x from -100 to 2000, y from 10 to 9000. The
  // left edge is raised to 0 and the bottom cut to 8192, while 10 and 2000 pass unchanged.
  const float v[3][7] = {{-100, 10, 0.5f, 1, 2, 3, 4}, {2000, 10, 0.5f, 1, 2, 3, 4}, {-100, 9000, 0.75f, 1, 0.5f, 0, 1}};
  Vertices(v, 7);
  InternalRect rect;
  float depth = 1.0f, colour[4] = {};
  ASSERT_TRUE(FindInternalDrawRect(GuestPhysicalMemory(), rect, depth, colour));
  EXPECT_EQ(rect.left, 0);
  EXPECT_EQ(rect.top, 10);
  EXPECT_EQ(rect.right, 2000);
  EXPECT_EQ(rect.bottom, 8192);
  EXPECT_EQ(depth, 0.75f) << "the third vertex's";
  EXPECT_EQ(colour[1], 0.5f);

  // A stride of six dwords or less carries no colour.
  Vertices(v, 6);
  // The third vertex gave red 1 and alpha 1 in the call before, so the zeros expected here show
  // that the colour is written as 0 and not merely left alone.
  ASSERT_TRUE(FindInternalDrawRect(GuestPhysicalMemory(), rect, depth, colour));
  EXPECT_EQ(colour[0], 0.0f);
  EXPECT_EQ(colour[3], 0.0f);
}

// The three vertices (two strides and the last one's seven words) must all
// map, not just the first address.
TEST_F(Draws, ClearRectangleNeedsAllItsVerticesMapped) {
  const float v[3][7] = {{0, 0, 0, 0, 0, 0, 0}, {64, 0, 0, 0, 0, 0, 0}, {0, 64, 0, 0, 0, 0, 0}};
  Vertices(v, 7);
  // Three vertices of stride 7 take 4 * 21 = 84 bytes. The block starts at the address in the
  // fetch constant, so the lookup finds it there.
  BufferPhysicalMemory whole(vertices_.physical, 4 * (2 * 7 + 7));
  std::memcpy(whole.bytes().data(), GuestToHost(vertices_.guest), whole.bytes().size());
  InternalRect rect;
  float depth = 1.0f, colour[4] = {};
  EXPECT_TRUE(FindInternalDrawRect(whole, rect, depth, colour));
  // 80 bytes: just the last vertex's alpha word is missing, and that is enough to refuse the
  // rectangle.
  BufferPhysicalMemory short_by_a_word(vertices_.physical, 4 * (2 * 7 + 6));
  std::memcpy(short_by_a_word.bytes().data(), GuestToHost(vertices_.guest), short_by_a_word.bytes().size());
  EXPECT_FALSE(FindInternalDrawRect(short_by_a_word, rect, depth, colour));
  Reg(kRegFetchConstants, 0x1FFFF000 | 3);  // nothing there
  EXPECT_FALSE(FindInternalDrawRect(GuestPhysicalMemory(), rect, depth, colour));
  Reg(kModeControl, 4);
  Reg(kColourMask, 0xF);
  // The same failure seen through RunDraw: a rectangle that cannot be read becomes a skip instead
  // of a clear with leftover values.
  RunDraw(Packet(kRectangleList));
  EXPECT_EQ(Skipped(kSkipInternalShader), 1u);
}

TEST_F(Draws, InternalClearFillsTheRowsOfTheColourSurface) {
  EdramSurface* s = GetEdramSurface(0, false, 720);
  ASSERT_NE(s, nullptr);
  const float v[3][7] = {{0, 0, 0, 1, 0.5f, 0, 1}, {1280, 0, 0, 1, 0.5f, 0, 1}, {0, 360, 0, 1, 0.5f, 0, 1}};
  Vertices(v, 7);
  Reg(kModeControl, 4);
  Reg(kColourMask, 0xF);
  Reg(kDepthControl, 0);
  const uint32_t pixel[] = {0xC1EA4, 1};  // a kind of internal draw of its own
  SelectShader(1, pixel, 2);
  testkit::LogCapture log;
  RunDraw(Packet(kRectangleList));
  RunDraw(Packet(kRectangleList));
  EXPECT_EQ(log.Count("host render: internal draw vs "), 1u) << "once per kind";
  EXPECT_EQ(RunCounters().internal_draws, 2u);
  const std::vector<uint8_t> texels = Read(*s->texture);
  // Red is the low byte: 1, 0.5, 0, 1 become FF, 80, 00, FF, which reads as 0xFF0080FF.
  EXPECT_EQ(testkit::TexelAt(texels, 1280, 100, 100), 0xFF0080FFu);
  EXPECT_EQ(testkit::TexelAt(texels, 1280, 1279, 359), 0xFF0080FFu);
  // Clears cover whole EDRAM tiles of 16 rows: 360 rows clear 368.
  EXPECT_EQ(testkit::TexelAt(texels, 1280, 100, 367), 0xFF0080FFu);
  // 360 / 16 = 22.5 rounds up to 23 tiles, or 368 rows, so row 367 is the last one cleared and row
  // 368 the first left as it was.
  EXPECT_NE(testkit::TexelAt(texels, 1280, 100, 368), 0xFF0080FFu);
}

TEST_F(Draws, InternalDepthClearIsClampedAndAliasesColourSurfacesOnTheDepthTiles) {
  EdramSurface* d = GetEdramSurface(0, true, 720);
  EdramSurface* c = GetEdramSurface(0, false, 720);
  ASSERT_TRUE(d && c);
  // Three dwords per vertex carry a position and no colour. The depth of 1.7 is out of range and
  // has to arrive as 1.0.
  const float v[3][7] = {{0, 0, 1.7f}, {1280, 0, 1.7f}, {0, 720, 1.7f}};
  Vertices(v, 3);
  Reg(kModeControl, 4);
  Reg(kColourMask, 0);
  Reg(kDepthControl, 6);
  RunDraw(Packet(kRectangleList));
  EXPECT_EQ(d->clear_depth, 1.0f);
  EXPECT_EQ(c->clear_colour, (ClearColour{0, 0, 0, 0})) << "no aliasing without the stencil bits";

  Reg(0x210D, 0x5A);  // stencil reference
  // Adds bits 0 and 15 to the value 6 used before. Now the stencil is cleared too, and the colour
  // surface on the same tiles takes on the packed depth and stencil.
  Reg(kDepthControl, 0x8007);
  RunDraw(Packet(kRectangleList));
  // Depth 1.0 is the largest 24-bit value and sits above the stencil byte, giving 0xFFFFFF5A. The
  // colour texel must show the same bits.
  const uint32_t packed = 16777215u << 8 | 0x5A;
  EXPECT_EQ(c->clear_colour, ConvertClearValue(packed, 0));
  EXPECT_EQ(d->clear_stencil, 0x5Au);
  EXPECT_EQ(testkit::TexelAt(Read(*c->texture), 1280, 640, 700), packed);
}

TEST_F(Draws, ShaderStagesTwoAndThreeArePixelShaders) {
  const uint32_t a[] = {1, 2, 3}, b[] = {4, 5, 6};
  testkit::LogCapture log;
  SelectShader(2, a, 3);
  EXPECT_EQ(ActiveShaders().key[1], MicrocodeKey(a, 3));
  SelectShader(3, b, 3);
  EXPECT_EQ(ActiveShaders().key[1], MicrocodeKey(b, 3));
  EXPECT_EQ(ActiveShaders().key[0], 0u);
  EXPECT_EQ(ActiveShaders().unmatched_pixel_microcode, (std::vector<uint32_t>{4, 5, 6}));
  // Selecting the first shader again logs nothing, so three selections of two keys give two lines.
  SelectShader(2, a, 3);
  EXPECT_EQ(log.Count("host render: pixel microcode"), 2u) << "once per key";
}

TEST_F(Draws, VertexShaderMatchesWithItsFetchesPatched) {
  auto created = std::make_shared<ShaderDesc>();
  created->microcode = {7, 8, 9, 0xAAAA, 0xBBBB, 0xCCCC};
  // The fetch is instruction 1. At three words an instruction that covers words 3 to 5, the ones
  // that may differ in a match.
  created->vertex_fetches = {{0, 0, 1}};
  Shaders().vertex_by_length.emplace(6, created);
  const uint32_t patched[] = {7, 8, 9, 0x1234, 0x5678, 0x9ABC};
  SelectShader(0, patched, 6);
  EXPECT_EQ(ActiveShaders().vertex, created);
  // The match is also filed under the patched key, so the same microcode can be found by key
  // afterwards.
  EXPECT_EQ(Shaders().by_key.count(MicrocodeKey(patched, 6)), 1u);
  // Word 2 lies outside the fetch, so the 10 in place of 9 is a real difference. No shader
  // matches, and the microcode itself is kept.
  const uint32_t other[] = {7, 8, 10, 0x1234, 0x5678, 0x9ABC};
  SelectShader(0, other, 6);
  EXPECT_EQ(ActiveShaders().vertex, nullptr);
  EXPECT_EQ(ActiveShaders().vertex_microcode.size(), 6u);
}

}  // namespace
