// The draw_textured scenario on both host programs: textures from guest
// memory (tiled 8_8_8_8, DXT1, 5-6-5 converted on the CPU) and one drawn by
// a resolve in the same frame, then rewritten by the CPU, read back from the
// saved frames.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "gpu/video/window_test/scenario_run.h"
#include "tests/support/run_program.h"
#include "tests/support/standin_demo.h"
#include "tests/support/standin_shader_archive.h"
#include "tests/support/text_count.h"

namespace {

using testkit::FrameRgb;

// The parameter is the game's name, which selects the demo files and the host program to run.
class DrawTextured : public ::testing::TestWithParam<const char*> {};

TEST_P(DrawTextured, TexturesInTheSavedFrames) {
  const std::string game = GetParam();
  testkit::TempFolder work;
  testkit::WriteDemoGame(game, work.path());
  testkit::WriteWholeFile(work.path() / "code" / "shaders.bin", testkit::MakeStandinShaderArchive());
  // Two frames are saved because the CPU rewrites the resolved texture between them: frame 2 shows
  // it before, frame 3 after.
  const testkit::ProgramResult r =
      testkit::RunScenario(game, work, {{L"GV_STANDIN_SCENARIO", L"draw_textured"}, {L"VOSK_FRAMEDUMP", L"2,3"}});
  // These two end the test at once, since a program that did not run to its end may leave no
  // frames to read.
  ASSERT_TRUE(r.started);
  ASSERT_FALSE(r.timed_out) << r.output;
  EXPECT_EQ(r.exit_code, 0u) << r.output;
  const std::string& log = r.output;
  EXPECT_EQ(testkit::CountIn(log, "host render: draw skipped"), 0u) << log;
  // The counts are exact over the whole run, so a texture created anew for each frame would fail
  // here.
  EXPECT_EQ(testkit::CountIn(log, "host render: 2D texture 64x64 format 6 tiled, 1 levels, at "), 2u)
      << "the checkerboard, and the resolved texture once the CPU took it over\n" << log;
  EXPECT_EQ(testkit::CountIn(log, "host render: 2D texture 64x64 format 18, 1 levels, at "), 1u) << log;
  EXPECT_EQ(testkit::CountIn(log, "host render: 2D texture 64x64 format 4, 1 levels, at "), 1u) << log;
  EXPECT_EQ(testkit::CountIn(log, "host render: the CPU reused resolve target "), 1u) << log;

  const std::string frame2 = testkit::ReadWholeFile(work.path() / "userdata" / "frame_2.bmp");
  // A 14-byte file header and a 40-byte info header, then 4 bytes a pixel: 54 + 3,686,400 =
  // 3,686,454 bytes. Checked before pixels are read from the text.
  ASSERT_EQ(frame2.size(), 54u + 1280 * 720 * 4) << log;
  // The quads start 256 pixels apart, so 0, 256, 512 or 768 picks the quad and the rest is a point
  // inside it. Three squares are read because stripes would also pass with two.
  EXPECT_EQ(FrameRgb(frame2, 16, 16), 0xFF0000u) << "checkerboard square (0, 0)";
  EXPECT_EQ(FrameRgb(frame2, 48, 16), 0xFFFFFFu) << "checkerboard square (1, 0)";
  EXPECT_EQ(FrameRgb(frame2, 48, 48), 0xFF0000u) << "checkerboard square (1, 1)";
  EXPECT_EQ(FrameRgb(frame2, 256 + 16, 16), 0x00FF00u) << "DXT1 left";
  EXPECT_EQ(FrameRgb(frame2, 256 + 200, 200), 0x0000FFu) << "DXT1 right";
  // The top five bits are expected as blue and the low five as red, so a conversion that swaps the
  // channels fails on both points.
  EXPECT_EQ(FrameRgb(frame2, 512 + 16, 16), 0x0000FFu) << "5-6-5 0xF800 in endian mode 1";
  EXPECT_EQ(FrameRgb(frame2, 512 + 200, 200), 0xFF0000u) << "5-6-5 0x001F";
  EXPECT_EQ(FrameRgb(frame2, 768 + 100, 100), 0xFFFF00u) << "the resolved yellow";
  EXPECT_EQ(FrameRgb(frame2, 100, 400), 0u) << "below the quads";

  const std::string frame3 = testkit::ReadWholeFile(work.path() / "userdata" / "frame_3.bmp");
  ASSERT_EQ(frame3.size(), 54u + 1280 * 720 * 4) << log;
  // The same pixel was yellow in frame 2. It turns cyan only if the renderer leaves the resolve
  // target and loads the texture from guest memory, which is the second format 6 line counted
  // above.
  EXPECT_EQ(FrameRgb(frame3, 768 + 100, 100), 0x00FFFFu) << "the CPU's cyan";
  // The checkerboard was not rewritten and must look as before.
  EXPECT_EQ(FrameRgb(frame3, 16, 16), 0xFF0000u);
}

// With the frame log on for frame 2, the textures that frame binds are
// dumped beside the frames: the 8_8_8_8 and DXT1 ones (5-6-5 has no dump).
TEST(DrawTexturedFramelog, TheLoggedFramesTexturesAreDumped) {
  testkit::TempFolder work;
  testkit::WriteDemoGame("vosk12", work.path());
  testkit::WriteWholeFile(work.path() / "code" / "shaders.bin", testkit::MakeStandinShaderArchive());
  const testkit::ProgramResult r =
      testkit::RunScenario("vosk12", work, {{L"GV_STANDIN_SCENARIO", L"draw_textured"}, {L"VOSK_FRAMELOG", L"2"}});
  ASSERT_TRUE(r.started);
  ASSERT_FALSE(r.timed_out) << r.output;
  EXPECT_EQ(r.exit_code, 0u) << r.output;
  size_t colour = 0, dxt1 = 0, other_frames = 0;
  for (const auto& entry : std::filesystem::directory_iterator(work.path() / "userdata")) {
    const std::string name = entry.path().filename().string();
    // Searching from position 0 makes this a prefix test; other files in the folder are passed
    // over.
    if (name.rfind("tex_", 0) != 0) continue;
    if (name.rfind("tex_2_", 0) != 0) ++other_frames;
    // The size check comes first because size() - 7 would wrap around for a shorter name and
    // compare would throw.
    if (name.size() > 7 && name.compare(name.size() - 7, 7, "_f6.bmp") == 0) ++colour;
    if (name.size() > 8 && name.compare(name.size() - 8, 8, "_f18.bmp") == 0) ++dxt1;
  }
  // At least one, as the frame can bind two textures of format 6, the checkerboard and the
  // resolved one; only one is DXT1.
  EXPECT_GE(colour, 1u) << r.output;
  EXPECT_EQ(dxt1, 1u) << r.output;
  EXPECT_EQ(other_frames, 0u) << r.output;
}

// Only the parameterised test runs for both games; the frame log test above names its game itself.
INSTANTIATE_TEST_SUITE_P(Games, DrawTextured, ::testing::Values("vosk12", "dravik12"));

}  // namespace
