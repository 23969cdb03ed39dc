// vosk12.exe on a demo game whose stand-in creates the six team-keyed league
// tables through the create-table hook: VOSK_TEAMS grows them (or not), and
// VOSK_TESTTEAM copies team 5 (or not). The switches are read once per
// process, so every case is a run of its own.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/run_program.h"
#include "tests/support/standin_demo.h"
#include "tests/support/text_count.h"

namespace {

// A value of nullptr leaves the variable unset.
testkit::ProgramResult RunTeams(const wchar_t* teams, const wchar_t* test_team) {
  testkit::TempFolder work;
  testkit::WriteDemoGame("vosk12", work.path());
  testkit::ProgramOptions options;
  options.working_folder = work.path();
  options.set_env = {{L"VOSK_NOWINDOW", L"1"}, {L"GV_STANDIN_SCENARIO", L"teams"}};
  options.remove_env = {L"VOSK_TEAMS", L"VOSK_TESTTEAM", L"VOSK_TDBLOG"};
  if (teams) options.set_env[L"VOSK_TEAMS"] = teams;
  if (test_team) options.set_env[L"VOSK_TESTTEAM"] = test_team;
  testkit::ProgramResult r = testkit::RunProgram(testkit::BuildBinFolder() / L"vosk12.exe", options);
  std::erase(r.output, '\r');
  return r;
}

using testkit::CountIn;

struct GrowthCase {
  const wchar_t* teams;
  unsigned grown;  // 0: no table grows
};

class TeamGrowth : public ::testing::TestWithParam<GrowthCase> {};

TEST_P(TeamGrowth, TheSixLeagueTablesGrowToTheCount) {
  const GrowthCase& c = GetParam();
  const testkit::ProgramResult r = RunTeams(c.teams, nullptr);
  ASSERT_TRUE(r.started);
  ASSERT_FALSE(r.timed_out) << r.output;
  EXPECT_EQ(r.exit_code, 0x600Du) << r.output;
  if (c.grown == 0) {
    EXPECT_EQ(CountIn(r.output, "teams: "), 0u) << r.output;
    EXPECT_EQ(CountIn(r.output, "teams scenario: released"), 0u) << r.output;
    return;
  }
  const std::string to = " rows (4 bytes each)\n";
  for (const char* t : {"PLAY", "DCHT", "TUNI", "COCH", "INJY"}) {
    EXPECT_EQ(CountIn(r.output, std::string("teams: table ") + t + " in LEAG: 120 -> " + std::to_string(c.grown) + to), 1u)
        << t << "\n" << r.output;
  }
  EXPECT_EQ(CountIn(r.output, "teams: table TEAM in LEAG: 120 -> " + std::to_string(c.grown) + " rows (24 bytes each)\n"),
            1u);
  // Each old buffer went back to the game's allocator with its size.
  EXPECT_EQ(CountIn(r.output, "teams scenario: released "), 6u) << r.output;
  EXPECT_EQ(CountIn(r.output, " (488 bytes)\n"), 5u) << r.output;   // (120 x 4 + 11) & ~7
  EXPECT_EQ(CountIn(r.output, " (2888 bytes)\n"), 1u) << r.output;  // (120 x 24 + 11) & ~7
  EXPECT_EQ(CountIn(r.output, "teams: test team"), 0u) << r.output;
}

INSTANTIATE_TEST_SUITE_P(Cases, TeamGrowth,
                         ::testing::Values(GrowthCase{nullptr, 0}, GrowthCase{L"140", 0}, GrowthCase{L"0", 0},
                                           GrowthCase{L"-5", 0}, GrowthCase{L"abc", 0}, GrowthCase{L"141", 121},
                                           GrowthCase{L"280", 240}, GrowthCase{L"5000", 877}));

TEST(TestTeam, Team5IsCopiedTo200InTheSixLeagueTables) {
  const testkit::ProgramResult r = RunTeams(L"141", L"5,200");
  ASSERT_TRUE(r.started);
  EXPECT_EQ(r.exit_code, 0x600Du) << r.output;
  for (const char* t : {"PLAY", "DCHT", "TUNI", "COCH", "INJY", "TEAM"}) {
    EXPECT_EQ(CountIn(r.output, std::string("teams: test team 5 copied to 200 in ") + t + ": 1 rows\n"), 1u)
        << t << "\n" << r.output;
  }
  // The copied player is numbered on from 41; the other rows point at him.
  EXPECT_EQ(CountIn(r.output, "teams scenario: 59414C50 rows 3 team 200 player 42 counted 0"), 1u) << r.output;
  for (const char* t : {"54484344", "494E5554", "594A4E49"}) {
    EXPECT_EQ(CountIn(r.output, std::string("teams scenario: ") + t + " rows 2 team 200 player 42 counted 0"), 1u) << t;
  }
  EXPECT_EQ(CountIn(r.output, "teams scenario: 48434F43 rows 2 team 200 player 0 counted 4"), 1u) << r.output;
  EXPECT_EQ(CountIn(r.output, "teams scenario: names 'Recomp U' 'RCU'"), 1u) << r.output;
}

TEST(TestTeam, NothingIsCopiedWithoutTwoNumbersATargetOf1To1023OrMoreTeams) {
  const std::pair<const wchar_t*, const wchar_t*> cases[] = {
      {L"141", L"5,0"}, {L"141", L"5,1024"}, {L"141", L"5"}, {L"140", L"5,200"}};
  for (const auto& [teams, test_team] : cases) {
    const testkit::ProgramResult r = RunTeams(teams, test_team);
    EXPECT_EQ(r.exit_code, 0x600Du) << r.output;
    EXPECT_EQ(CountIn(r.output, "teams: test team"), 0u) << r.output;
    EXPECT_EQ(CountIn(r.output, "teams scenario: 59414C50 rows 2 "), 1u) << r.output;
  }
}

}  // namespace
