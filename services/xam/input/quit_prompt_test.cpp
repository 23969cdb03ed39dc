/*
 * Drives the prompt's state machine with made-up times and button states, then checks pixels of
 * the drawn picture. The table test builds a fresh machine for each case, feeds it the steps in
 * order and compares the hidden flag, the visible buttons, the quit count and the log lines. Time
 * is only an argument, so no test has to wait. The picture tests look at corners, bar, alpha and
 * text brightness, and at the overlay's buffer being reused.
 */
#include "services/xam/input/quit_prompt.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/test_support/console_capture.h"
#include "services/xam/input/quit_prompt_machine.h"
#include "services/xam/input/quit_prompt_picture.h"

namespace {

// Global because the quit action is a plain function pointer and can carry no state; the table
// test sets it to zero for each case.
int g_quits = 0;
void CountQuit() { ++g_quits; }

constexpr uint16_t kBack = 0x0020;
constexpr uint16_t kA = 0x1000;
constexpr uint16_t kB = 0x2000;
constexpr uint64_t kStamp = 1000000;  // the main-menu stamp; step times count from it

struct Step {
  uint64_t ms;     // after the stamp
  uint16_t down;   // buttons held on pad 0
  uint16_t seen;   // buttons the game sees (when not hidden)
  bool hidden;     // the whole state is hidden
  int quits;       // quits so far
};

struct PromptCase {
  const char* name;
  bool stamped;  // the game-B build never stamps
  std::vector<Step> steps;
  std::vector<const char*> log_lines;
};

class QuitPromptTiming : public ::testing::TestWithParam<PromptCase> {};

TEST_P(QuitPromptTiming, GameSeesWhatTheTableSays) {
  const PromptCase& c = GetParam();
  ConsoleCapture capture;
  g_quits = 0;
  QuitPromptMachine machine(&CountQuit);
  if (c.stamped) machine.MainMenuSeen(kStamp);
  for (const Step& s : c.steps) {
    XINPUT_GAMEPAD pad{};
    pad.buttons = s.down;
    pad.left_trigger = 9;
    const bool hidden = machine.Filter(pad, kStamp + s.ms);
    EXPECT_EQ(hidden, s.hidden) << c.name << " at " << s.ms;
    // A hidden state's buttons are not compared, since the caller drops it whole.
    if (!s.hidden && !hidden) EXPECT_EQ(pad.buttons, s.seen) << c.name << " at " << s.ms;
    EXPECT_EQ(g_quits, s.quits) << c.name << " at " << s.ms;
  }
  const std::string text = capture.Text();
  std::string expected_lines;
  for (const char* line : c.log_lines) expected_lines += std::string("] ") + line + "\n";
  std::string got_lines;
  // Takes each log line from its "] " through the line feed, so the prefix before it does not
  // matter. Comparing the joined text also catches extra, missing or reordered lines.
  for (size_t at = text.find("] "); at != std::string::npos; at = text.find("] ", at + 1)) {
    got_lines += text.substr(at, text.find('\n', at) + 1 - at);
  }
  EXPECT_EQ(got_lines, expected_lines) << c.name;
}

// In the first case BACK goes down at 300, so 1199 is 899 ms of holding and still passes with BACK
// removed, while 1200 is exactly 900 ms and opens. In the second the release at 700 sets the
// replay to end at 900: BACK is seen at 899 and gone at 900. The 499 and 500 cases stand on either
// side of the stamp window. An A held since before the opening must be released and pressed again
// before it quits.
INSTANTIATE_TEST_SUITE_P(
    Cases, QuitPromptTiming,
    ::testing::Values(
        PromptCase{"held900msOpens",
                   true,
                   {{300, kBack, 0, false, 0},
                    {700, kBack, 0, false, 0},
                    {1199, kBack, 0, false, 0},
                    {1200, kBack, 0, true, 0},
                    {1300, kBack, 0, true, 0},
                    {1400, 0, 0, true, 0},
                    {1500, 0x0010, 0, true, 0}},
                   {"quit prompt: opened"}},
        PromptCase{"releasedEarlyIsReplayedFor200ms",
                   true,
                   {{300, kBack, 0, false, 0},
                    {500, kBack | kA, kA, false, 0},
                    {700, 0, kBack, false, 0},
                    {899, 0, kBack, false, 0},
                    {900, 0, 0, false, 0},
                    {2000, 0, 0, false, 0}},
                   {}},
        PromptCase{"pressTooLongAfterTheStampPasses",
                   true,
                   {{600, kBack, kBack, false, 0},
                    {1600, kBack, kBack, false, 0},
                    {1700, 0, 0, false, 0}},
                   {}},
        PromptCase{"pressAt499msHoldsAt500msPasses",
                   true,
                   {{499, kBack, 0, false, 0},
                    {600, 0, kBack, false, 0},
                    {900, 0, 0, false, 0}},
                   {}},
        PromptCase{"pressAt500msPasses", true, {{500, kBack, kBack, false, 0}}, {}},
        PromptCase{"bClosesAndEverythingStaysHiddenUntilReleased",
                   true,
                   {{300, kBack, 0, false, 0},
                    {1200, kBack, 0, true, 0},
                    {1300, kB, 0, true, 0},
                    {1400, kB, 0, true, 0},
                    {1500, kB | kA, 0, true, 0},
                    {1600, 0, 0, false, 0},
                    {1700, kA, kA, false, 0}},
                   {"quit prompt: opened", "quit prompt: closed"}},
        PromptCase{"aHeldFromBeforeOpeningQuitsOnlyWhenPressedAgain",
                   true,
                   {{300, kBack | kA, kA, false, 0},
                    {1200, kBack | kA, 0, true, 0},
                    {1300, kA, 0, true, 0},
                    {1400, 0, 0, true, 0},
                    {1500, kA, 0, true, 1}},
                   {"quit prompt: opened"}},
        PromptCase{"neverStampedNeverOpens",
                   false,
                   {{300, kBack, kBack, false, 0},
                    {5000, kBack, kBack, false, 0},
                    {5100, 0, 0, false, 0}},
                   {}}),
    [](const ::testing::TestParamInfo<PromptCase>& info) { return info.param.name; });

TEST(QuitPromptMachine, OpenQueryFollowsThePrompt) {
  ConsoleCapture capture;
  QuitPromptMachine machine(&CountQuit);
  machine.MainMenuSeen(kStamp);
  XINPUT_GAMEPAD pad{};
  pad.buttons = kBack;
  // The hold starts here, so the call at 910 is 900 ms into it and opens the prompt.
  machine.Filter(pad, kStamp + 10);
  EXPECT_FALSE(machine.IsOpen());
  pad.buttons = kBack;
  machine.Filter(pad, kStamp + 910);
  EXPECT_TRUE(machine.IsOpen());
  pad.buttons = kB;
  machine.Filter(pad, kStamp + 1000);
  EXPECT_FALSE(machine.IsOpen());
}

// Byte offset of a pixel: rows follow each other without gaps at 4 bytes a pixel, so (0, 6) is at
// 6 * 640 * 4 = 15360.
size_t Pixel(uint32_t x, uint32_t y) { return (static_cast<size_t>(y) * kQuitPromptWidth + x) * 4; }

TEST(QuitPromptPicture, CornersBarAndText) {
  const std::vector<uint8_t> picture = DrawQuitPromptPicture(L"Quit VOSK Zevezira 12?");
  ASSERT_EQ(picture.size(), 640u * 200u * 4u);
  // The bar covers rows 0 to 5, because FillRect leaves out the bottom edge at 6; (639, 5) is its
  // last pixel and (0, 6) starts the background.
  const struct {
    uint32_t x, y;
    uint8_t r, g, b;
  } expected[] = {{0, 0, 46, 125, 50},   {639, 5, 46, 125, 50}, {0, 6, 18, 22, 28},
                  {0, 199, 18, 22, 28},  {639, 199, 18, 22, 28}};
  for (const auto& e : expected) {
    const size_t i = Pixel(e.x, e.y);
    EXPECT_EQ(picture[i + 0], e.r) << e.x << "," << e.y;
    EXPECT_EQ(picture[i + 1], e.g) << e.x << "," << e.y;
    EXPECT_EQ(picture[i + 2], e.b) << e.x << "," << e.y;
  }
  for (size_t i = 3; i < picture.size(); i += 4) ASSERT_EQ(picture[i], 0xF0) << i;
  // The white title lies between rows 28 and 90, the grey hint between 110 and 160.
  auto brightest = [&](uint32_t top, uint32_t bottom) {
    // Red alone is enough: it is 18 in the background, 255 in the title and 200 in the hint, so a
    // range that stays at 18 holds no text.
    int best = 0;
    for (uint32_t y = top; y < bottom; ++y) {
      for (uint32_t x = 0; x < kQuitPromptWidth; ++x) best = std::max<int>(best, picture[Pixel(x, y)]);
    }
    return best;
  };
  EXPECT_GT(brightest(28, 90), 200);
  EXPECT_GT(brightest(110, 160), 150);
  EXPECT_EQ(brightest(6, 20), 18) << "nothing drawn between the bar and the title";
  EXPECT_EQ(brightest(170, 200), 18);
}

TEST(QuitPromptPicture, OverlayIsDrawnOnceAndSized640By200) {
  uint32_t w = 0, h = 0;
  const uint8_t* first = QuitPromptOverlay(&w, &h);
  EXPECT_EQ(w, 640u);
  EXPECT_EQ(h, 200u);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first[0], 46);
  EXPECT_EQ(first[3], 0xF0);
  // The same pointer on the second call shows that the picture is kept and not made anew.
  EXPECT_EQ(QuitPromptOverlay(&w, &h), first);
  EXPECT_STREQ(QuitPromptTitle(), L"Quit VOSK Zevezira 12?");
}

}  // namespace
