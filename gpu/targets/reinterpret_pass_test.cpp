// The float-to-2_10_10_10 re-encode on the renderer's device: a 2_10_10_10
// resolve after a newer 2_10_10_10_FLOAT surface at the same place holds the
// float texels as 7e3 codes over 1023 (the codes of the EDRAM clear values),
// the pass is said ready once and its first run once; the D3DCompile
// fallback and a pass that can't be built.
#include "gpu/targets/reinterpret_pass.h"

#include <cmath>
#include <cstring>

#include "gpu/edram/clear_values.h"
#include "gpu/edram/edram_registers.h"
#include "gpu/targets/edram_surfaces.h"
#include "gpu/targets/flush_commands.h"
#include "gpu/targets/resolve_targets.h"
#include "runtime/log/wine_check.h"
#include "tests/support/log_capture.h"
#include "tests/support/pm4_stream.h"
#include "tests/support/renderer_fixture.h"

namespace {

class Reinterpret : public testkit::RendererFixture {
 protected:
  void SetUp() override {
    RendererFixture::SetUp();
    ResetReinterpretPassForTests();
    Reg(RB_SURFACE_INFO, 64);
    Reg(RB_COLOR_INFO, 2u << 16);
    Reg(PA_SC_WINDOW_SCISSOR_TL, 0);
    Reg(PA_SC_WINDOW_SCISSOR_BR, 64 | 32 << 16);
    block_ = pm4test::AllocPhysical(64 * 64 * 8);
    ten_ = GetEdramSurface(2u << 16, false, 32);
    float_ = GetEdramSurface(3u << 16, false, 32);
    ASSERT_TRUE(ten_ && float_ && ten_ != float_);
  }
  void TearDown() override {
    Flush();
    pm4test::FreePhysical(block_);
    ResetReinterpretPassForTests();
    RendererFixture::TearDown();
  }
  // The float surface cleared to `colour` and drawn after the 2_10_10_10 one.
  void DrawFloat(const float colour[4]) {
    BindRenderTargets(float_, nullptr);
    FrameCommandList()->ClearColor(0, colour);
    float_->draw_stamp = ten_->draw_stamp + 1;
  }
  void Resolve() {
    Reg(RB_COPY_CONTROL, 0);
    Reg(RB_COPY_DEST_BASE, block_.physical);
    Reg(RB_COPY_DEST_PITCH, 64 | 32 << 16);
    Reg(RB_COPY_DEST_INFO, 6u << 7);
    ResolveEdram();
  }
  // The four 16-bit channels of a texel of the resolve target.
  std::array<uint16_t, 4> Texel(uint32_t x, uint32_t y) {
    std::array<uint16_t, 4> c{};
    auto it = Resolves().by_address.find(block_.physical);
    if (it == Resolves().by_address.end()) return c;
    const std::vector<uint8_t> texels = Read(*it->second->texture);
    const size_t at = (size_t{y} * 64 + x) * 8;
    if (at + 8 <= texels.size()) std::memcpy(c.data(), texels.data() + at, 8);
    return c;
  }
  static uint16_t Unorm16(uint32_t code, uint32_t levels) {
    return static_cast<uint16_t>(std::lround(static_cast<double>(code) / levels * 65535.0));
  }

  pm4test::PhysicalBlock block_;
  EdramSurface* ten_ = nullptr;
  EdramSurface* float_ = nullptr;
};

TEST_F(Reinterpret, FloatTexelsBecomeTheirSevenEThreeCodes) {
  testkit::LogCapture log;
  // Above 0.25, below it, past the largest value, and alpha between levels.
  const float colour[4] = {1.0f, 0.125f, 40.0f, 0.5f};
  DrawFloat(colour);
  Resolve();
  const std::array<uint16_t, 4> t = Texel(10, 10);
  EXPECT_EQ(Encode7e3(1.0f), 384u);
  EXPECT_NEAR(t[0], Unorm16(Encode7e3(1.0f), 1023), 1);
  EXPECT_NEAR(t[1], Unorm16(Encode7e3(0.125f), 1023), 1);
  EXPECT_NEAR(t[2], Unorm16(Encode7e3(40.0f), 1023), 1);
  EXPECT_NEAR(t[3], Unorm16(2, 3), 1);  // round(0.5 x 3) = 2
  EXPECT_EQ(ten_->draw_stamp, float_->draw_stamp);
  DrawFloat(colour);
  Resolve();
  EXPECT_EQ(log.Count("host render: float to 2_10_10_10 pass ready"), 1u);
  EXPECT_EQ(log.Count("host render: 7e3->2_10_10_10 re-encode ran (from 00000000 srv "), 1u);
  EXPECT_EQ(log.Count(", 64x32 -> 00000000)"), 1u);
  EXPECT_EQ(log.Count("found no 2_10_10_10_FLOAT source"), 0u);
}

TEST_F(Reinterpret, SmallAndZeroValues) {
  const float colour[4] = {0.0f, 0.2f, -3.0f, 1.0f};
  DrawFloat(colour);
  Resolve();
  const std::array<uint16_t, 4> t = Texel(0, 0);
  EXPECT_EQ(t[0], 0u);
  EXPECT_NEAR(t[1], Unorm16(Encode7e3(0.2f), 1023), 1);  // 102
  EXPECT_EQ(t[2], 0u) << "negative values give 0";
  EXPECT_EQ(t[3], 65535u);
}

// A device that refuses the built-in pipeline gets the compiled source
// instead; Wine's D3DCompile refuses shader model 5.1, so there the pass is
// said FAILED once and not built again.
TEST_F(Reinterpret, RefusedBuiltinFallsBackToTheCompiledSource) {
  ResetReinterpretPassForTests(true);
  testkit::LogCapture log;
  const float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  DrawFloat(colour);
  Resolve();
  DrawFloat(colour);
  Resolve();
  if (WineVersion()) {
    EXPECT_EQ(log.Count("host render: VS does not compile: "), 1u);
    EXPECT_EQ(log.Count("host render: float to 2_10_10_10 pass FAILED -- the 3D scene will be flat (Linux bug A)"),
              1u);
    EXPECT_EQ(log.Count("re-encode ran"), 0u);
  } else {
    EXPECT_EQ(log.Count("host render: float to 2_10_10_10 pass ready"), 1u);
    EXPECT_NEAR(Texel(5, 5)[0], Unorm16(384, 1023), 1);
  }
  EXPECT_EQ(ten_->draw_stamp, float_->draw_stamp) << "the stamp is taken also without the pass";
}

TEST_F(Reinterpret, NoPipelineAtAllIsSaidOnce) {
  ResetReinterpretPassForTests(true, true);
  testkit::LogCapture log;
  const float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  for (int i = 0; i < 3; ++i) {
    DrawFloat(colour);
    Resolve();
  }
  EXPECT_EQ(log.Count("host render: float to 2_10_10_10 pass FAILED"), 1u);
  EXPECT_EQ(log.Count("re-encode ran"), 0u);
}

}  // namespace
