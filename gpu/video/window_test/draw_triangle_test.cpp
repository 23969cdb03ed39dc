// The draw_triangle scenario on both host programs: the game's own shaders
// created through its entries, a triangle and a quad drawn through their
// translations, the saved frame read back.
#include <gtest/gtest.h>

#include <string>

#include "gpu/video/window_test/scenario_run.h"
#include "tests/support/run_program.h"
#include "tests/support/standin_demo.h"
#include "tests/support/standin_shader_archive.h"
#include "tests/support/text_count.h"

namespace {

using testkit::FrameRgb;

class DrawTriangle : public ::testing::TestWithParam<const char*> {};

TEST_P(DrawTriangle, TriangleAndQuadInTheSavedFrame) {
  const std::string game = GetParam();
  testkit::TempFolder work;
  testkit::WriteDemoGame(game, work.path());
  testkit::WriteWholeFile(work.path() / "code" / "shaders.bin", testkit::MakeStandinShaderArchive());
  const testkit::ProgramResult r = testkit::RunScenario(game, work, {{L"GV_STANDIN_SCENARIO", L"draw_triangle"}, {L"VOSK_FRAMEDUMP", L"2"}});
  ASSERT_TRUE(r.started);
  ASSERT_FALSE(r.timed_out) << r.output;
  EXPECT_EQ(r.exit_code, 0u) << r.output;
  const std::string& log = r.output;
  EXPECT_EQ(testkit::CountIn(log, "host render: draw 0: prim 4, 3 vertices"), 1u) << log;
  EXPECT_EQ(testkit::CountIn(log, "host render: draw 1: prim 13, 4 vertices"), 1u) << log;
  EXPECT_EQ(testkit::CountIn(log, "host render: pipeline 1: vertex "), 1u) << log;
  EXPECT_EQ(testkit::CountIn(log, "host render: pipeline 2: "), 0u) << "one pipeline for all frames";
  EXPECT_EQ(testkit::CountIn(log, "host render: draw skipped"), 0u) << log;

  const std::string frame = testkit::ReadWholeFile(work.path() / "userdata" / "frame_2.bmp");
  ASSERT_EQ(frame.size(), 54u + 1280 * 720 * 4) << log;
  EXPECT_EQ(FrameRgb(frame, 640, 400), 0x00FF00u);
  EXPECT_EQ(FrameRgb(frame, 160, 90), 0x00FF00u) << "the quad";
  EXPECT_EQ(FrameRgb(frame, 20, 700), 0u);
}

INSTANTIATE_TEST_SUITE_P(Games, DrawTriangle, ::testing::Values("vosk12", "dravik12"));

}  // namespace
