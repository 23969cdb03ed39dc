// The host programs' start-up as a user sees it: banner, Wine line, the one
// line of the step that stops it, and the exit code.
#include <gtest/gtest.h>

#include <regex>

#include "tests/support/run_program.h"

namespace {

struct HostCase {
  const wchar_t* program;
  const char* banner;
  const char* log_file;
};

class HostStartup : public ::testing::TestWithParam<HostCase> {};

TEST_P(HostStartup, StopsAtTheFirstFailingStepWithExitCode1) {
  const HostCase c = GetParam();
  testkit::TempFolder work;
  testkit::ProgramOptions options;
  options.working_folder = work.path();
  testkit::ProgramResult r = testkit::RunProgram(testkit::BuildBinFolder() / c.program, options);
  ASSERT_TRUE(r.started);
  EXPECT_EQ(r.exit_code, 1u) << r.output;

  std::vector<std::string> lines = testkit::SplitLines(r.output);
  ASSERT_GE(lines.size(), 3u) << r.output;
  const std::regex shape(R"(\[ *[0-9]+\.[0-9]{4} host  \] .+)");
  for (const std::string& line : lines) EXPECT_TRUE(std::regex_match(line, shape)) << line;
  EXPECT_NE(lines[0].find(std::string("] ") + c.banner), std::string::npos);
  EXPECT_NE(lines[1].find("] running on Wine "), std::string::npos);
  EXPECT_NE(lines[1].find(" (Proton or Wine on Linux, Steam Deck)"), std::string::npos);

  // The log file holds the same lines.
  EXPECT_EQ(testkit::SplitLines(testkit::ReadWholeFile(work.path() / c.log_file)), lines);
}

INSTANTIATE_TEST_SUITE_P(
    Games, HostStartup,
    ::testing::Values(HostCase{L"vosk12.exe", "VOSK Zevezira 12 recomp runtime", "vosk12.log"},
                      HostCase{L"dravik12.exe", "Dravik KRL 12 recomp runtime", "dravik12.log"}));

}  // namespace
