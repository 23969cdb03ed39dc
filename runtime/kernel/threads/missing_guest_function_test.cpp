// A guest call or a thread entry without a recompiled function stops the
// process with an illegal-instruction trap and a crash report.
#include <gtest/gtest.h>

#include "tests/support/run_program.h"

namespace {

struct MissingCase {
  const wchar_t* what;
  const char* line;
};
class MissingGuestFunction : public ::testing::TestWithParam<MissingCase> {};

TEST_P(MissingGuestFunction, StopsWithTheIllegalInstructionCode) {
  testkit::TempFolder work;
  testkit::ProgramOptions options;
  options.working_folder = work.path();
  options.args = {GetParam().what};
  const testkit::ProgramResult r =
      testkit::RunProgram(testkit::BuildBinFolder() / L"thread_scenario.exe", options);
  ASSERT_TRUE(r.started);
  EXPECT_EQ(r.exit_code, 0xC000001Du) << r.output;
  EXPECT_NE(r.output.find(GetParam().line), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("=== CRASH: exception C000001D"), std::string::npos) << r.output;
}

INSTANTIATE_TEST_SUITE_P(
    Calls, MissingGuestFunction,
    ::testing::Values(
        MissingCase{L"guest-call", "GuestCall: no function at 82345678 (lr 82004444)"},
        MissingCase{L"thread-entry", "GuestCall: no function at 82345670 (lr 00000000)"}));

}  // namespace
