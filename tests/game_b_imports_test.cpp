// dravik12.exe running game B's stand-in: its own module list and its
// fixed-answer imports, seen from the game and in the log.
#include <gtest/gtest.h>

#include "tests/support/run_program.h"
#include "tests/support/standin_demo.h"

namespace {

// Runs the whole host program on a demo folder and reads its output to check that loading the
// second module fails and that imports with fixed answers leave no trace in the log.
TEST(GameBImports, NoSecondModuleAndUncountedFixedAnswers) {
  testkit::TempFolder work;
  testkit::WriteDemoGame("dravik12", work.path());
  testkit::ProgramOptions options;
  options.working_folder = work.path();
  options.set_env = {{L"VOSK_NOWINDOW", L"1"}, {L"GV_STANDIN_SCENARIO", L"game_b_imports"}};
  const testkit::ProgramResult r = testkit::RunProgram(testkit::BuildBinFolder() / L"dravik12.exe", options);
  ASSERT_TRUE(r.started);
  ASSERT_FALSE(r.timed_out) << r.output;
  EXPECT_EQ(r.exit_code, 0u) << r.output;
  const std::string& text = r.output;
  // A null handle with C0000135, the status for a DLL that wasn't found, is what the game must
  // get.
  EXPECT_NE(text.find("] XexLoadImage(game:\\RenderPlugin.xex.dll, flags 8) -> handle 00000000, status C0000135"),
            std::string::npos)
      << text;
  const size_t summary = text.find("] unimplemented imports called: 1 distinct");
  ASSERT_NE(summary, std::string::npos) << text;
  // The search starts at the heading, so only a row of the summary can match, not an earlier call
  // line.
  EXPECT_NE(text.find("]          1  XamShowFriendsUI", summary), std::string::npos) << text;
  EXPECT_EQ(text.find("XGetLanguage"), std::string::npos) << text;
  EXPECT_EQ(text.find("XGetGameRegion"), std::string::npos) << text;
}

}  // namespace
