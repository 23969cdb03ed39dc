// The edram_resolve scenario on both host programs: surfaces, clears and
// resolves from the command stream, the 64x64 write-back checked by the game
// itself, the frame and resolve pictures saved by the host.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "gpu/video/window_test/scenario_run.h"
#include "tests/support/run_program.h"
#include "tests/support/standin_demo.h"
#include "tests/support/text_count.h"

namespace {

using testkit::CountIn;

// A saved picture here is 54 bytes of headers, then four bytes a pixel with row 0 first. In a
// 64-wide picture pixel (63, 63) starts at 54 + 4 * 4095 = 16434, the last four bytes of the file.
// Nothing is checked against the size, so callers assert it first. The copy is needed because an
// offset of 54 + 4n is never 4-byte aligned.
uint32_t Pixel(const std::string& bmp, uint32_t width, uint32_t x, uint32_t y) {
  uint32_t v = 0;
  std::memcpy(&v, bmp.data() + 54 + 4 * (size_t{y} * width + x), 4);
  return v;
}

class EdramResolve : public ::testing::TestWithParam<const char*> {};

TEST_P(EdramResolve, FrameAndResolvePicturesFromTheCommandStream) {
  const std::string game = GetParam();
  testkit::TempFolder work;
  testkit::WriteDemoGame(game, work.path());
  const testkit::ProgramResult r = testkit::RunScenario(
      game, work,
      {{L"GV_STANDIN_SCENARIO", L"edram_resolve"}, {L"VOSK_FRAMEDUMP", L"2"}, {L"VOSK_DUMPRESOLVE", L"64x64"}});
  ASSERT_TRUE(r.started);
  ASSERT_FALSE(r.timed_out) << r.output;
  EXPECT_EQ(r.exit_code, 0u) << r.output;
  const std::string& log = r.output;
  EXPECT_EQ(CountIn(log, "host render: EDRAM colour surface at tile 0, format 0, 1280x720"), 1u) << log;
  EXPECT_EQ(CountIn(log, ", 64x64, info 00000302, from format 0 at 0"), 1u) << log;
  EXPECT_EQ(CountIn(log, ", 1280x720, info 00000302, from format 0 at 0"), 1u) << log;
  EXPECT_EQ(CountIn(log, "host render: frame 2 saved to userdata/frame_2.bmp"), 1u) << log;
  // The same colour as the pixels below, as fractions: 0x80 is 128, and 128 / 255 = 0.502.
  EXPECT_GE(CountIn(log, " 64x64 host format 28: avg 1.000 0.502 0.000 1.000"), 4u) << log;
  EXPECT_EQ(CountIn(log, "host render: draw skipped"), 0u) << log;

  const std::string frame = testkit::ReadWholeFile(work.path() / "userdata" / "frame_2.bmp");
  ASSERT_EQ(frame.size(), 54u + 1280 * 720 * 4);
  EXPECT_EQ(Pixel(frame, 1280, 100, 100) & 0xFFFFFF, 0xFF8000u);   // (255, 128, 0)
  EXPECT_EQ(Pixel(frame, 1280, 1000, 600) & 0xFFFFFF, 0x3366CCu);  // (0x33, 0x66, 0xCC)

  int dumps = 0;
  for (const auto& entry : std::filesystem::directory_iterator(work.path() / "userdata")) {
    const std::string name = entry.path().filename().string();
    // rfind from position 0 can only match at the start, so this is a prefix test; it passes over
    // frame_2.bmp, which is saved in the same folder.
    if (name.rfind("resolve_2_", 0) != 0) continue;
    ++dumps;
    const std::string bmp = testkit::ReadWholeFile(entry.path());
    ASSERT_EQ(bmp.size(), 54u + 64 * 64 * 4) << name;
    EXPECT_EQ(Pixel(bmp, 64, 0, 0), 0xFFFF8000u) << name;
    EXPECT_EQ(Pixel(bmp, 64, 63, 63), 0xFFFF8000u) << name;
  }
  // Without this count the loop would pass with no picture at all. One is right although two sizes
  // are resolved: only the 64x64 resolve is asked for.
  EXPECT_EQ(dumps, 1);
}

INSTANTIATE_TEST_SUITE_P(Games, EdramResolve, ::testing::Values("vosk12", "dravik12"));

}  // namespace
