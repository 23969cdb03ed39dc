/*
 * Tests parsing, name lookup, hold times and the log line by passing strings straight to the
 * functions. The process-wide list and the environment variable are not touched, so the tests need
 * no setup or reset. ConsoleCapture supplies the log text to compare.
 */
#include "services/xam/input/input_scripted_presses.h"

#include <gtest/gtest.h>

#include "runtime/test_support/console_capture.h"

namespace {

TEST(ScriptedPresses, KnownNamesAreKeptAndTheLogCountsThem) {
  ConsoleCapture capture;
  // The unknown name zz is dropped before logging, so the log counts the 2 kept presses and not
  // the 3 pieces.
  const std::vector<ScriptedPress> presses = ReadScriptedPresses("2:a,2.5:start,3:zz");
  ASSERT_EQ(presses.size(), 2u);
  EXPECT_DOUBLE_EQ(presses[0].seconds, 2.0);
  EXPECT_EQ(presses[0].buttons, 0x1000);
  EXPECT_DOUBLE_EQ(presses[1].seconds, 2.5);
  EXPECT_EQ(presses[1].buttons, 0x0010);
  EXPECT_NE(capture.Text().find("] input: 2 scripted presses from VOSK_PRESS\n"),
            std::string::npos)
      << capture.Text();
}

TEST(ScriptedPresses, UnsetVariableGivesNothingAndLogsNothing) {
  ConsoleCapture capture;
  EXPECT_TRUE(ReadScriptedPresses(nullptr).empty());
  EXPECT_EQ(capture.Text(), "");
}

TEST(ScriptedPresses, MalformedPiecesAreSkipped) {
  const std::vector<ScriptedPress> presses =
      ParseScriptedPresses("5,x:lb,1.5:A,:r3,7:back:more,,4:rb,2:l3");
  // "5" has no colon; "1.5:A" is not lower-case; "7:back:more" names
  // "back:more". ":r3" has no number and counts as 0 seconds.
  ASSERT_EQ(presses.size(), 4u);
  // Kept presses stay in input order and are not sorted by time: x:lb, :r3, 4:rb, 2:l3. The x is
  // no number, so that press also starts at 0 seconds.
  EXPECT_EQ(presses[0].buttons, 0x0100);
  EXPECT_DOUBLE_EQ(presses[0].seconds, 0.0);
  EXPECT_EQ(presses[1].buttons, 0x0080);
  EXPECT_DOUBLE_EQ(presses[1].seconds, 0.0);
  EXPECT_EQ(presses[2].buttons, 0x0200);
  EXPECT_EQ(presses[3].buttons, 0x0040);
}

TEST(ScriptedPresses, EveryNameHasItsButton) {
  const struct {
    const char* name;
    uint16_t buttons;
  } names[] = {{"a", 0x1000},    {"b", 0x2000},     {"x", 0x4000},    {"y", 0x8000},
               {"lb", 0x0100},   {"rb", 0x0200},    {"up", 0x0001},   {"down", 0x0002},
               {"left", 0x0004}, {"right", 0x0008}, {"start", 0x0010}, {"back", 0x0020},
               {"l3", 0x0040},   {"r3", 0x0080},    {"Start", 0},     {"lt", 0}};
  // The last two names must give 0: matching is case-sensitive, and lt is not in the name table.
  for (const auto& n : names) EXPECT_EQ(PressNameButtons(n.name), n.buttons) << n.name;
}

TEST(ScriptedPresses, OverlappingPressesCombine) {
  const std::vector<ScriptedPress> presses = ParseScriptedPresses("1:a,1.1:b");
  EXPECT_EQ(ScriptedButtonsAt(presses, 0.99), 0);
  EXPECT_EQ(ScriptedButtonsAt(presses, 1.05), 0x1000);
  // The presses cover 1.0 to 1.25 and 1.1 to 1.35, so at 1.2 both hold and 0x1000 | 0x2000 gives
  // 0x3000.
  EXPECT_EQ(ScriptedButtonsAt(presses, 1.2), 0x3000);
  EXPECT_EQ(ScriptedButtonsAt(presses, 1.3), 0x2000);
  EXPECT_EQ(ScriptedButtonsAt(presses, 1.35), 0);
}

}  // namespace
