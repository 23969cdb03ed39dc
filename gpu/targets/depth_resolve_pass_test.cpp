// Depth resolves through the depth-resolve pass on the renderer's device: the
// depth plane lands in an R32_FLOAT target (read back), the fallback choice,
// and the dump of a depth resolve.
#include "gpu/targets/depth_resolve_pass.h"

#include <cstring>

#include "gpu/edram/edram_registers.h"
#include "gpu/renderer/renderer_state.h"
#include "gpu/targets/edram_surfaces.h"
#include "gpu/targets/flush_commands.h"
#include "gpu/targets/resolve_targets.h"
#include "runtime/memory/guest_bytes.h"
#include "tests/support/log_capture.h"
#include "tests/support/pm4_stream.h"
#include "tests/support/renderer_fixture.h"
#include "tests/support/run_program.h"
#include "runtime/log/wine_check.h"

namespace {

TEST(DepthResolveRoute, PassWhenReadyElsePlaneCopyExceptUnderWine) {
  struct Case {
    bool ready, wine;
    DepthResolveRoute route;
  } cases[] = {{true, false, DepthResolveRoute::Pass},
               {true, true, DepthResolveRoute::Pass},
               {false, false, DepthResolveRoute::PlaneCopy},
               {false, true, DepthResolveRoute::NotCopied}};
  for (const Case& c : cases) EXPECT_EQ(ChooseDepthResolveRoute(c.ready, c.wine), c.route) << c.ready << c.wine;
}

class DepthResolve : public testkit::RendererFixture {
 protected:
  void SetUp() override {
    RendererFixture::SetUp();
    ResetDepthResolvePassForTests();
    Reg(RB_SURFACE_INFO, 1280);
    Reg(RB_DEPTH_INFO, 0);
    Reg(PA_SC_WINDOW_SCISSOR_TL, 0);
    Reg(PA_SC_WINDOW_SCISSOR_BR, 64 | 32 << 16);
    block_ = pm4test::AllocPhysical(64 * 64 * 4);
  }
  void TearDown() override {
    pm4test::FreePhysical(block_);
    ResetDepthResolvePassForTests();
    RendererFixture::TearDown();
  }
  // The depth surface cleared to `depth`, with `inner` in columns 8-23 of rows 4-11.
  EdramSurface* ClearedDepth(float depth, float inner) {
    EdramSurface* d = GetEdramSurface(0, true, 720);
    if (!d) return nullptr;
    BindRenderTargets(nullptr, d);
    gfx::CommandList* list = FrameCommandList();
    if (!list) return nullptr;
    list->ClearDepth(true, depth, true, 0);
    const gfx::Rect rect{8, 4, 24, 12};
    list->ClearDepth(true, inner, false, 0, &rect, 1);
    return d;
  }
  void ResolveDepthTo(uint32_t width, uint32_t height) {
    Reg(RB_COPY_CONTROL, 4);
    Reg(RB_COPY_DEST_BASE, block_.physical);
    Reg(RB_COPY_DEST_PITCH, width | height << 16);
    Reg(RB_COPY_DEST_INFO, 6u << 7);
    ResolveEdram();
  }
  ResolveTarget* Target() {
    auto it = Resolves().by_address.find(block_.physical);
    return it == Resolves().by_address.end() ? nullptr : it->second;
  }
  static float FloatAt(const std::vector<uint8_t>& texels, uint32_t width, uint32_t x, uint32_t y) {
    float f;
    std::memcpy(&f, &texels[(size_t{y} * width + x) * 4], 4);
    return f;
  }

  pm4test::PhysicalBlock block_;
};

TEST_F(DepthResolve, DepthPlaneLandsInTheFloatTarget) {
  ASSERT_TRUE(DepthResolvePassReady());
  ASSERT_NE(ClearedDepth(0.25f, 0.75f), nullptr);
  testkit::LogCapture log;
  ResolveDepthTo(64, 32);
  ResolveTarget* t = Target();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->host_format, HostFormat::R32_FLOAT);
  const std::vector<uint8_t> texels = Read(*t->texture);
  ASSERT_EQ(texels.size(), 64u * 32 * 4);
  EXPECT_FLOAT_EQ(FloatAt(texels, 64, 0, 0), 0.25f);
  EXPECT_FLOAT_EQ(FloatAt(texels, 64, 63, 31), 0.25f);
  EXPECT_FLOAT_EQ(FloatAt(texels, 64, 8, 4), 0.75f);
  EXPECT_FLOAT_EQ(FloatAt(texels, 64, 23, 11), 0.75f);
  EXPECT_FLOAT_EQ(FloatAt(texels, 64, 24, 11), 0.25f);
  EXPECT_FLOAT_EQ(FloatAt(texels, 64, 23, 12), 0.25f);
  EXPECT_EQ(log.Count("not copied yet"), 0u);
}

// A scissor that starts inside the surface reads the source at the same
// place: the offset of the pass's block moves the load.
TEST_F(DepthResolve, OffsetScissorCopiesOnlyItsRectangle) {
  ASSERT_NE(ClearedDepth(0.25f, 0.75f), nullptr);
  Reg(PA_SC_WINDOW_SCISSOR_TL, 16 | 8u << 16);
  Reg(PA_SC_WINDOW_SCISSOR_BR, 32 | 16u << 16);
  ResolveDepthTo(64, 32);
  ResolveTarget* t = Target();
  ASSERT_NE(t, nullptr);
  const std::vector<uint8_t> texels = Read(*t->texture);
  EXPECT_FLOAT_EQ(FloatAt(texels, 64, 16, 8), 0.75f);   // inside the inner rectangle
  EXPECT_FLOAT_EQ(FloatAt(texels, 64, 28, 14), 0.25f);  // outer depth, inside the scissor
  EXPECT_FLOAT_EQ(FloatAt(texels, 64, 23, 11), 0.75f);  // last inner texel
  EXPECT_FLOAT_EQ(FloatAt(texels, 64, 24, 8), 0.25f);
  EXPECT_FLOAT_EQ(FloatAt(texels, 64, 31, 15), 0.25f);  // last texel of the scissor
}

// A device that refuses the pass: under Wine the plane copy would abort, so
// the resolve is reported once per address and nothing is recorded.
TEST_F(DepthResolve, RefusedPassUnderWineReportsTheResolveOnce) {
  if (!WineVersion()) GTEST_SKIP() << "the plane copy is taken outside Wine";
  ResetDepthResolvePassForTests(true);
  testkit::LogCapture log;
  ASSERT_NE(ClearedDepth(0.25f, 0.75f), nullptr);
  EXPECT_FALSE(DepthResolvePassReady());
  ResolveDepthTo(64, 32);
  ResolveDepthTo(64, 32);
  EXPECT_EQ(log.Count("host render: depth resolve pass FAILED -- depth resolves are not copied"), 1u);
  EXPECT_EQ(log.Count("host render: depth resolve at"), 1u);
  ASSERT_NE(Target(), nullptr);
}

// VOSK_DUMPRESOLVE=64x64 (its own CTest entry): the depth resolve's picture
// and line at frame end.
TEST_F(DepthResolve, DumpOfADepthResolve) {
  if (!std::getenv("VOSK_DUMPRESOLVE")) GTEST_SKIP() << "runs with VOSK_DUMPRESOLVE=64x64";
  testkit::TempFolder folder;
  wchar_t old[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, old);
  SetCurrentDirectoryW(folder.path().c_str());
  Reg(PA_SC_WINDOW_SCISSOR_BR, 64 | 64 << 16);
  EdramSurface* d = GetEdramSurface(0, true, 720);
  ASSERT_NE(d, nullptr);
  BindRenderTargets(nullptr, d);
  FrameCommandList()->ClearDepth(true, 0.25f, true, 0);
  testkit::LogCapture log;
  ResolveDepthTo(64, 64);
  Flush();
  WriteResolveDumps(1);
  SetCurrentDirectoryW(old);
  EXPECT_EQ(log.Count("framelog resolve #0 at"), 1u);
  EXPECT_EQ(log.Count("64x64 host format 41: avg 0.250 "), 1u);
}

}  // namespace
