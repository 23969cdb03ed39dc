// The game asks the kernel to leave: the summary of unimplemented imports is
// logged and the process ends with exit code 0.
#include <gtest/gtest.h>

#include "tests/support/run_program.h"
#include "tests/support/standin_demo.h"

namespace {

// The parameter is the host program's name without its extension; it chooses both the demo game
// written to the folder and the program started.
class HalReturn : public ::testing::TestWithParam<const char*> {};

TEST_P(HalReturn, EndsWithExitCode0AfterTheSummary) {
  const std::string game = GetParam();
  testkit::TempFolder work;
  testkit::WriteDemoGame(game, work.path());
  testkit::ProgramOptions options;
  options.working_folder = work.path();
  options.set_env = {{L"VOSK_NOWINDOW", L"1"}, {L"GV_STANDIN_SCENARIO", L"hal_return"}};
  const testkit::ProgramResult r = testkit::RunProgram(
      testkit::BuildBinFolder() / (std::wstring(game.begin(), game.end()) + L".exe"), options);
  ASSERT_TRUE(r.started);
  ASSERT_FALSE(r.timed_out) << r.output;
  EXPECT_EQ(r.exit_code, 0u) << r.output;
  const std::string text = r.output;
  const size_t hal = text.find("] HalReturnToFirmware(1): the game asked to exit");
  const size_t summary = text.find("] unimplemented imports called: 1 distinct");
  const size_t count = text.find("]          1  XamShowFriendsUI");
  // Both positions must be real before they are compared: on a miss find answers npos, the largest
  // size_t, so a missing summary would pass the order check below.
  ASSERT_NE(hal, std::string::npos) << text;
  ASSERT_NE(summary, std::string::npos) << text;
  EXPECT_LT(hal, summary);
  EXPECT_GT(count, summary);
  // An entry that returns makes the host log this line last, so its absence shows that the process
  // ended inside the kernel call.
  EXPECT_EQ(text.find("main thread exited with"), std::string::npos) << "the game never returned";
}

INSTANTIATE_TEST_SUITE_P(Games, HalReturn, ::testing::Values("vosk12", "dravik12"));

}  // namespace
