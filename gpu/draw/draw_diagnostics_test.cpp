// The draw diagnostics on the renderer's device, with the stand-in shaders
// as translations and the registers set directly: the frame log's lines for
// exactly the logged frame's draws, constants once per shader pair, step
// mode's one flush per draw and its description of the draw after which the
// device is gone (a removal simulated through the removed-device check).
#include "gpu/draw/draw_diagnostics.h"

#include <bit>
#include <cstring>

#include "gpu/command/gpu_register_file.h"
#include "gpu/diagnostics/draw_capture.h"
#include "gpu/diagnostics/framelog.h"
#include "gpu/diagnostics/step_mode.h"
#include "gpu/draw/active_shaders.h"
#include "gpu/draw/execute_draw.h"
#include "gpu/draw/game_draw.h"
#include "gpu/draw/skip_draw.h"
#include "gpu/edram/edram_registers.h"
#include "gpu/pipelines/get_pipeline.h"
#include "gpu/renderer/renderer_state.h"
#include "gpu/targets/edram_surfaces.h"
#include "gpu/targets/resolve_targets.h"
#include "services/xam/remote/remote_commands.h"
#include "services/xam/remote/remote_control.h"
#include "tests/support/log_capture.h"
#include "tests/support/pm4_stream.h"
#include "tests/support/renderer_fixture.h"
#include "tests/support/run_program.h"
#include "tests/support/standin_shaders.h"

namespace {

uint32_t Bits(float f) { return std::bit_cast<uint32_t>(f); }

// The device is gone from when it was removed on; armed, it goes with the
// commands of the next draw (seen once they have been submitted).
bool g_removed = false;
bool g_armed = false;
bool SimulatedRemoval(const char* where) {
  if (g_armed && std::string(where) == "one draw") {
    g_armed = false;
    g_removed = true;
  }
  return g_removed;
}

class DrawDiagnostics : public testkit::RendererFixture {
 protected:
  void SetUp() override {
    RendererFixture::SetUp();
    ResetShadersForTests();
    ResetPipelinesForTests();
    ResetSkippedDrawsForTests();
    ResetGameDrawsForTests();
    SetFramelogSettingsForTests(-1, 0);
    SetStepModeForTests(-1);
    g_removed = g_armed = false;
    SetDeviceRemovedCheck(&SimulatedRemoval);
    const testkit::DrawShaderPair pair = testkit::UseFetchingDrawShaders(entries_);
    vertex_ = pair.vertex;
    pixel_ = pair.pixel;
    testkit::SetPlainDrawRegisters();
    Reg(0x2200, 1);  // the vertex lines are written with bit 0 set
    Reg(kRegPixelAluConstants + 1, Bits(1.0f));  // c0 = (0, 1, 0, 0)
    memory_ = pm4test::AllocPhysical(4096);
    // Three vertices; the third holds infinity and a denormal.
    pm4test::Put(memory_, {Bits(-0.5f), Bits(-0.5f), 0, Bits(1), Bits(0.5f), Bits(-0.5f), 0, Bits(1), Bits(0),
                           Bits(0.5f), 0x7F800000, 0x00000001});
    Reg(kRegFetchConstants, memory_.physical | 3);
    Reg(kRegFetchConstants + 1, 12u << 2 | 2);
    ASSERT_NE(GetEdramSurface(0, false, 720), nullptr);
  }
  void TearDown() override {
    Flush();
    SetDeviceRemovedCheck(nullptr);
    SetFramelogSettingsForTests(-1, 0);
    SetStepModeForTests(-1);
    pm4test::FreePhysical(memory_);
    ActiveShaders() = ActiveShaderState{};
    ResetPipelinesForTests();
    ResetGameDrawsForTests();
    RendererFixture::TearDown();
  }
  static void Triangle() {
    DrawPacket p;
    p.primitive_type = 4;
    p.index_count = 3;
    p.source_select = 2;
    RunDraw(p);
  }
  static void NextFrame() { Renderer().frame_number += 1; }

  std::vector<std::unique_ptr<ShaderCacheEntry>> entries_;
  std::shared_ptr<ShaderDesc> vertex_, pixel_;
  pm4test::PhysicalBlock memory_;
};

TEST_F(DrawDiagnostics, FrameLogCoversExactlyItsFrame) {
  SetFramelogSettingsForTests(5, 0);
  Renderer().frame_number = 4;
  testkit::LogCapture log;
  Triangle();
  EXPECT_EQ(log.Count("framelog"), 0u) << "frame 4 is not logged";
  NextFrame();
  Triangle();
  Triangle();
  Reg(0x2206, 0x1F);  // a skipped draw
  Triangle();
  Reg(0x2206, 0x3F);
  NextFrame();
  Triangle();
  EXPECT_EQ(log.Count("framelog draw m4 p4 n3 #0 rect -1,-1--1,-1: cmask F dctl 00000001 blend 00010001 "), 3u);
  EXPECT_EQ(log.Count("framelog   drawn: vs 0000000000001000 ps 0000000000002000"), 2u);
  EXPECT_EQ(log.Count("framelog   skipped: viewport transform disabled (screen-space vertices)"), 1u);
  // Constants once for the pair, however many draws.
  EXPECT_EQ(log.Count("framelog const 0000000000002000 ps c0: 0 1 0 0"), 1u);
  EXPECT_EQ(log.Count("framelog const"), 1u);
  // Vertices after the endian conversion: floats, infinity and a denormal in hex.
  EXPECT_EQ(log.Count("framelog   vertex 0: -0.5 -0.5 0 1 (alpha reference 0)"), 2u);
  EXPECT_EQ(log.Count("framelog   vertex 2: 0 0.5 7F800000 00000001 (alpha reference 0)"), 2u);
  EXPECT_EQ(log.Count("framelog   vertex 3"), 0u) << "three vertices in the buffer";
}

TEST_F(DrawDiagnostics, LogHeightLogsEveryFrameByScissorBottom) {
  SetFramelogSettingsForTests(-1, 720);
  testkit::LogCapture log;
  for (uint32_t f = 0; f < 3; ++f) {
    Triangle();
    NextFrame();
  }
  Reg(PA_SC_WINDOW_SCISSOR_BR, 1280 | 700 << 16);
  Triangle();
  EXPECT_EQ(log.Count("framelog   drawn:"), 3u);
}

TEST_F(DrawDiagnostics, FramelogEndOfTheLoggedFrame) {
  SetFramelogSettingsForTests(2, 0);
  testkit::LogCapture log;
  for (uint32_t f = 1; f <= 4; ++f) {
    Renderer().frame_number = f;
    FramelogFrameEnd();
  }
  EXPECT_EQ(log.Count("framelog end of frame"), 1u);
  EXPECT_EQ(log.Count("framelog end of frame 2"), 1u);
}

TEST_F(DrawDiagnostics, StepModeFlushesEveryDrawFromItsFrame) {
  SetStepModeForTests(-1);
  Triangle();
  Triangle();
  EXPECT_EQ(StepFlushesForTests(), 0u) << "unset: never flushed per draw";
  SetStepModeForTests(3);
  Renderer().frame_number = 2;
  Triangle();
  EXPECT_EQ(StepFlushesForTests(), 0u);
  Renderer().frame_number = 3;
  Triangle();
  Triangle();
  Renderer().frame_number = 40;
  Triangle();
  EXPECT_EQ(StepFlushesForTests(), 3u);
}

TEST_F(DrawDiagnostics, StepModeDescribesTheDrawThatRemovedTheDevice) {
  SetStepModeForTests(0);
  testkit::LogCapture log;
  Triangle();
  EXPECT_EQ(log.Count("step:"), 0u);
  g_armed = true;  // the next draw removes the device
  Triangle();
  EXPECT_EQ(log.Count("step: frame 0 draw 2: vertex 0000000000001000 pixel 0000000000002000 prim 4 count 3"), 1u);
  EXPECT_EQ(log.Count("step: upload used "), 1u);
  EXPECT_EQ(log.Count("; colour 1280x720 depth 1280x720"), 1u);
  EXPECT_EQ(log.Count("step: vertex buffer at "), 1u);
  Triangle();
  EXPECT_EQ(log.Count("step: frame"), 1u) << "described once";
  EXPECT_EQ(StepFlushesForTests(), 3u) << "the flushes go on";
}

// Removed before the draw's own commands ran: not this draw's fault.
TEST_F(DrawDiagnostics, StepModeBlamesNoDrawForAnEarlierRemoval) {
  SetStepModeForTests(0);
  testkit::LogCapture log;
  g_removed = true;
  Triangle();
  Triangle();
  EXPECT_EQ(log.Count("step:"), 0u);
  EXPECT_EQ(StepFlushesForTests(), 2u);
}

}  // namespace

namespace {

// A "mesh" request through a remote channel of the test's own, in a working
// folder of its own; the file's bytes once the capture was closed.
class MeshRequest {
 public:
  MeshRequest() : channel_([]() -> const uint8_t* { return nullptr; }) {
    GetCurrentDirectoryW(MAX_PATH, old_);
    SetCurrentDirectoryW(folder_.path().c_str());
    SetRemoteChannelForTests(&channel_);
    channel_.RunLine("mesh", 0);
  }
  ~MeshRequest() {
    SetRemoteChannelForTests(nullptr);
    SetCurrentDirectoryW(old_);
  }
  std::string File() { return testkit::ReadWholeFile(folder_.path() / "userdata" / "draws.bin"); }

 private:
  testkit::TempFolder folder_;
  wchar_t old_[MAX_PATH];
  RemoteChannel channel_;
};

// A remote "mesh" request: the next frame's draws go to userdata/draws.bin,
// each vertex buffer once, then one draw record per draw.
TEST_F(DrawDiagnostics, MeshRequestCapturesTheNextFrame) {
  MeshRequest mesh;
  testkit::LogCapture log;
  Renderer().frame_number = 6;
  DrawCaptureFrameEnd();
  ASSERT_TRUE(DrawCaptureOpen());
  Triangle();
  Triangle();
  Renderer().frame_number = 7;
  DrawCaptureFrameEnd();
  EXPECT_FALSE(DrawCaptureOpen());
  const std::string file = mesh.File();
  EXPECT_EQ(log.Count("host render: wrote userdata/draws.bin for frame 6"), 1u);
  std::vector<uint32_t> w(file.size() / 4);
  std::memcpy(w.data(), file.data(), w.size() * 4);
  // VBUF: w0, 12 dwords in host order; DRAW twice (45 + 5 + 1 + 4 + 1024 + 3 words each).
  ASSERT_EQ(w.size(), 3u + 12 + 2 * (45 + 5 + 1 + 4 + 1024 + 3)) << file.size();
  EXPECT_EQ(w[0], 0x46554256u);
  EXPECT_EQ(w[1], memory_.physical | 3);
  EXPECT_EQ(w[2], 12u);
  EXPECT_EQ(w[3], Bits(-0.5f));
  EXPECT_EQ(w[13], 0x7F800000u);
  const size_t draw = 15;
  EXPECT_EQ(w[draw], 0x57415244u);
  EXPECT_EQ(w[draw + 3], 0x1000u) << "vertex key, low word";
  EXPECT_EQ(w[draw + 5], 0x2000u) << "pixel key, low word";
  EXPECT_EQ(w[draw + 6], 4u);
  EXPECT_EQ(w[draw + 7], 3u);
  EXPECT_EQ(w[draw + 9], 4u) << "EDRAM mode";
  EXPECT_EQ(w[draw + 44], 1u) << "one element";
  EXPECT_EQ(w[draw + 50], 1u) << "one slot";
  EXPECT_EQ(w[draw + 51], memory_.physical | 3);
  EXPECT_EQ(w[draw + 52], 12u);
  EXPECT_EQ(w[draw + 53], 16u) << "stride";
  EXPECT_EQ(w[draw + 54], 2u) << "endian mode";
  const size_t indices = draw + 55 + 1024;
  EXPECT_EQ(w[indices], 0u);
  EXPECT_EQ(w[indices + 2], 2u);
  EXPECT_EQ(w[indices + 3], 0x57415244u) << "the second draw, without its buffer again";
}

// A buffer whose range does not map as a whole gets no buffer record.
TEST_F(DrawDiagnostics, UnmappedCaptureBufferIsLeftOut) {
  MeshRequest mesh;
  DrawCaptureFrameEnd();
  BufferPhysicalMemory memory(0x10000, 64);
  CaptureDraw d;
  d.slots = {{0x10000 | 3, 32, 16, 2}};  // 128 bytes from a 64-byte block
  CaptureDrawStreams(d, memory);
  d.slots = {{0x10000 | 3, 16, 16, 2}};
  CaptureDrawStreams(d, memory);
  DrawCaptureFrameEnd();
  const std::string file = mesh.File();
  const size_t draw_words = 45 + 1 + 4 + 1024;
  EXPECT_EQ(file.size(), 4 * (draw_words + 3 + 16 + draw_words));
  uint32_t first = 0;
  std::memcpy(&first, file.data(), 4);
  EXPECT_EQ(first, 0x57415244u) << "no buffer record before the first draw";
}

}  // namespace
