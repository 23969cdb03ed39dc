// VOSK_DUMPR32 on the renderer's device: a depth resolve's R32_FLOAT target
// is read back in a captured frame and its row averages logged.
#include "gpu/diagnostics/r32_dump.h"

#include "gpu/edram/edram_registers.h"
#include "gpu/targets/edram_surfaces.h"
#include "gpu/targets/flush_commands.h"
#include "gpu/targets/resolve_targets.h"
#include "tests/support/log_capture.h"
#include "tests/support/pm4_stream.h"
#include "tests/support/renderer_fixture.h"

namespace {

class DumpR32 : public testkit::RendererFixture {
 protected:
  void SetUp() override {
    RendererFixture::SetUp();
    block_ = pm4test::AllocPhysical(64 * 64 * 4);
    // The address is the block the test later resolves into, and it bypasses the environment
    // variable.
    SetDumpR32ForTests(block_.physical);
    Reg(RB_SURFACE_INFO, 1280);
    Reg(RB_DEPTH_INFO, 0);
    Reg(PA_SC_WINDOW_SCISSOR_TL, 0);
    // Right edge 64 in the low half and bottom edge 40 in the high half, the same size as the
    // resolve's pitch register below.
    Reg(PA_SC_WINDOW_SCISSOR_BR, 64 | 40 << 16);
  }
  void TearDown() override {
    Flush();
    // Switches the dump off before the block is freed, so later tests do not look up its address.
    SetDumpR32ForTests(0);
    pm4test::FreePhysical(block_);
    RendererFixture::TearDown();
  }
  pm4test::PhysicalBlock block_;
};

TEST_F(DumpR32, RowAveragesOfADepthResolve) {
  EdramSurface* d = GetEdramSurface(0, true, 720);
  ASSERT_NE(d, nullptr);
  BindRenderTargets(nullptr, d);
  // One depth everywhere makes each row average exactly 0.5, whichever columns are sampled.
  FrameCommandList()->ClearDepth(true, 0.5f, true, 0);
  Reg(RB_COPY_CONTROL, 4);
  Reg(RB_COPY_DEST_BASE, block_.physical);
  Reg(RB_COPY_DEST_PITCH, 64 | 40 << 16);
  Reg(RB_COPY_DEST_INFO, 6u << 7);
  ResolveEdram();
  auto it = Resolves().by_address.find(block_.physical);
  ASSERT_NE(it, Resolves().by_address.end());
  // CaptureR32 silently ignores other formats, so this separates a wrong resolve from a failing
  // dump.
  ASSERT_EQ(it->second->host_format, HostFormat::R32_FLOAT);
  testkit::LogCapture log;
  // Returns before recording a copy, so no rows are pending and the log call writes nothing.
  CaptureR32(*FrameCommandList(), false);
  Flush();
  LogR32RowAverages();
  EXPECT_EQ(log.Count("row averages"), 0u) << "not a captured frame";
  CaptureR32(*FrameCommandList(), true);
  Flush();
  LogR32RowAverages();
  // Columns 0, 8 .. 56 of the 64-wide target; rows 0, 16 and 32 of 40.
  char line[96];
  std::snprintf(line, sizeof line, "host render: %08X row averages: 0:0.5000 16:0.5000 32:0.5000", block_.physical);
  EXPECT_EQ(log.Count(line), 1u) << log.Text();
  // Row 48 lies beyond the target's 40 rows; an entry for it would mean the buffer's height was
  // used.
  EXPECT_EQ(log.Count(" 48:"), 0u);
}

// Nothing is resolved to the block here, so the address lookup finds no target and no copy is left
// to log.
TEST_F(DumpR32, NoFloatTargetAtTheAddressLogsNothing) {
  testkit::LogCapture log;
  CaptureR32(*FrameCommandList(), true);
  Flush();
  LogR32RowAverages();
  EXPECT_EQ(log.Count("row averages"), 0u);
}

}  // namespace
