// The draw_triangle scenario on both host programs: the game's own shaders
// created through its entries, a triangle and a quad drawn through their
// translations, the saved frame read back.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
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

// With VOSK_PROFILE the statistics line comes every second and counts the
// frame's four draw packets (the library's clear, the triangle, the quad and
// the resolve) for every frame shown.
TEST_P(DrawTriangle, StatisticsLineCountsTheDrawPackets) {
  const std::string game = GetParam();
  testkit::TempFolder work;
  testkit::WriteDemoGame(game, work.path());
  testkit::WriteWholeFile(work.path() / "code" / "shaders.bin", testkit::MakeStandinShaderArchive());
  const testkit::ProgramResult r = testkit::RunScenario(
      game, work, {{L"GV_STANDIN_SCENARIO", L"draw_triangle"}, {L"GV_STANDIN_FRAMES", L"150"}, {L"VOSK_PROFILE", L"1"}});
  ASSERT_TRUE(r.started);
  ASSERT_FALSE(r.timed_out) << r.output;
  EXPECT_EQ(r.exit_code, 0u) << r.output;
  const std::string& log = r.output;
  EXPECT_EQ(testkit::CountIn(log, "host render: draw skipped"), 0u) << log;
  size_t lines = 0;
  for (size_t at = log.find("host render: "); at != std::string::npos; at = log.find("host render: ", at + 1)) {
    unsigned fps = 0, draws = 0;
    if (std::sscanf(log.c_str() + at, "host render: %u fps, %u draws a second; ms a second in draws", &fps,
                    &draws) != 2)
      continue;
    ++lines;
    EXPECT_GT(fps, 0u) << log;
    EXPECT_GE(draws * 2, fps * 7) << log.substr(at, 200);
    EXPECT_LE(draws * 2, fps * 9 + 2) << log.substr(at, 200);
  }
  EXPECT_GE(lines, 1u) << log;
}

// Every 600 frames the run's summary line counts what the renderer holds: the
// scenario's one pipeline among them.
TEST(DrawTriangleRun, SummaryLineCountsThePipelines) {
  testkit::TempFolder work;
  testkit::WriteDemoGame("vosk12", work.path());
  testkit::WriteWholeFile(work.path() / "code" / "shaders.bin", testkit::MakeStandinShaderArchive());
  const testkit::ProgramResult r = testkit::RunScenario(
      "vosk12", work, {{L"GV_STANDIN_SCENARIO", L"draw_triangle"}, {L"GV_STANDIN_FRAMES", L"605"}});
  ASSERT_TRUE(r.started);
  ASSERT_FALSE(r.timed_out) << r.output;
  EXPECT_EQ(r.exit_code, 0u) << r.output;
  const size_t at = r.output.find("host render: 600 frames, ");
  ASSERT_NE(at, std::string::npos) << r.output;
  const std::string line = r.output.substr(at, r.output.find('\n', at) - at);
  EXPECT_NE(line.find(" 1 pipelines, "), std::string::npos) << line;
}

INSTANTIATE_TEST_SUITE_P(Games, DrawTriangle, ::testing::Values("vosk12", "dravik12"));

}  // namespace
