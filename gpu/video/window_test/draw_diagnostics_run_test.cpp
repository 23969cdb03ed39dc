// The frame log on the draw_triangle scenario: VOSK_FRAMELOG=2 logs exactly
// frame 2's draws and its end; VOSK_LOGHEIGHT=720 logs the draws of every
// frame whose scissor ends at row 720.
#include <gtest/gtest.h>

#include <string>

#include "gpu/video/window_test/scenario_run.h"
#include "tests/support/run_program.h"
#include "tests/support/standin_demo.h"
#include "tests/support/standin_shader_archive.h"
#include "tests/support/text_count.h"

namespace {

std::string RunTriangle(const std::wstring& variable, const std::wstring& value) {
  testkit::TempFolder work;
  testkit::WriteDemoGame("vosk12", work.path());
  testkit::WriteWholeFile(work.path() / "code" / "shaders.bin", testkit::MakeStandinShaderArchive());
  const testkit::ProgramResult r =
      testkit::RunScenario("vosk12", work, {{L"GV_STANDIN_SCENARIO", L"draw_triangle"}, {variable, value}});
  EXPECT_TRUE(r.started);
  EXPECT_FALSE(r.timed_out) << r.output;
  EXPECT_EQ(r.exit_code, 0u) << r.output;
  return r.output;
}

TEST(DrawTriangleFramelog, OneFrameLogged) {
  const std::string log = RunTriangle(L"VOSK_FRAMELOG", L"2");
  // Frame 2: the internal clear, the triangle, the quad and the resolve.
  EXPECT_EQ(testkit::CountIn(log, "framelog draw m4 p4 n3 "), 1u) << log;
  EXPECT_EQ(testkit::CountIn(log, "framelog draw m4 p13 n4 "), 1u) << log;
  EXPECT_EQ(testkit::CountIn(log, "framelog internal m4 "), 1u) << log;
  EXPECT_EQ(testkit::CountIn(log, "framelog RESOLVE m6 "), 1u) << log;
  EXPECT_EQ(testkit::CountIn(log, "framelog   drawn: vs "), 2u) << log;
  EXPECT_EQ(testkit::CountIn(log, " ps c0: 0 1 0 1"), 1u) << "the pair's constants once";
  EXPECT_EQ(testkit::CountIn(log, "framelog end of frame 2"), 1u) << log;
  EXPECT_EQ(testkit::CountIn(log, "framelog end of frame"), 1u) << log;
  EXPECT_EQ(testkit::CountIn(log, "framelog resolve #0 at "), 1u) << "the logged frame's resolve is dumped";
}

TEST(DrawTriangleFramelog, EveryFrameByScissorBottom) {
  const std::string log = RunTriangle(L"VOSK_LOGHEIGHT", L"720");
  EXPECT_GE(testkit::CountIn(log, "framelog   drawn: vs "), 6u) << log;
  EXPECT_EQ(testkit::CountIn(log, "framelog   drawn: vs ") % 2, 0u) << "two draws a frame";
  EXPECT_EQ(testkit::CountIn(log, " ps c0: 0 1 0 1"), 1u);
}

}  // namespace

namespace {

// Wine has neither the debug layer nor DRED: the start says so and the game
// runs on as without them.
TEST(DrawTriangleDebugAids, UnavailableAidsLeaveTheGameRunning) {
  testkit::TempFolder work;
  testkit::WriteDemoGame("vosk12", work.path());
  testkit::WriteWholeFile(work.path() / "code" / "shaders.bin", testkit::MakeStandinShaderArchive());
  const testkit::ProgramResult r = testkit::RunScenario(
      "vosk12", work,
      {{L"GV_STANDIN_SCENARIO", L"draw_triangle"}, {L"VOSK_D3D12DEBUG", L"1"}, {L"VOSK_DRED", L"1"}});
  ASSERT_TRUE(r.started);
  EXPECT_EQ(r.exit_code, 0u) << r.output;
  EXPECT_EQ(testkit::CountIn(r.output, "host video: DRED unavailable"), 1u) << r.output;
  EXPECT_EQ(testkit::CountIn(r.output, "host video: D3D12 debug layer enabled"), 0u);
  EXPECT_EQ(testkit::CountIn(r.output, "host video: D3D12 debug messages go to the log"), 0u);
  EXPECT_EQ(testkit::CountIn(r.output, "d3d12 "), 0u);
  EXPECT_EQ(testkit::CountIn(r.output, "host render: draw 1: prim 13, 4 vertices"), 1u) << r.output;
}

}  // namespace
