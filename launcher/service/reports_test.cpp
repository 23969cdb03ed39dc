/*
 * Runs report writing, counting and log keeping on real files. The fixture points LAUNCHER_DATA at
 * a temporary folder, so each test starts with no reports and leaves the user's data folder alone.
 */
#include "launcher/service/reports.h"

#include <gtest/gtest.h>

#include <set>

#include "launcher/shell/test_support/scoped_env.h"
#include "tests/support/run_program.h"

namespace {

namespace fs = std::filesystem;

class Reports : public ::testing::Test {
 protected:
  testkit::TempFolder temp_;
  // Must stay below temp_: members are initialised in order of declaration, and this one needs the
  // folder's path.
  ScopedEnv data_{L"LAUNCHER_DATA", (temp_.path() / L"data").wstring()};
};

TEST_F(Reports, ReportTextAndNamesWithinOneSecond) {
  const fs::path build = temp_.path() / L"vosk12.exe";
  testkit::WriteWholeFile(build, "x");
  const fs::path a = WriteReport("crash", "VOSK Zevezira 12", build, {}, 255, "", "last line\n");
  // The build file doesn't exist, which leads to "game build: unknown" below; the empty log leaves
  // the log section out.
  const fs::path b = WriteReport("bug", "Dravik KRL 12", temp_.path() / L"missing.exe", {}, 0, "It froze.", "");
  EXPECT_EQ(a.parent_path(), PendingReportsFolder());
  EXPECT_EQ(CountPendingReports(), 2);

  const std::string crash = testkit::ReadWholeFile(a);
  // Only the "20" of the year is compared, since the rest of the build time changes from run to
  // run.
  EXPECT_EQ(crash.rfind("kind: crash\ngame: VOSK Zevezira 12\ngame build: 20", 0), 0u) << crash;
  EXPECT_NE(crash.find(" UTC\nlauncher: 0.7.7\nsystem: Windows\ntime: 20"), std::string::npos) << crash;
  EXPECT_NE(crash.find("\nexit code: 000000FF\n\n--- this PC\n"), std::string::npos) << crash;
  EXPECT_EQ(crash.find("--- what happened"), std::string::npos);
  // 37 is the length of the expected ending, so this also proves that nothing follows the log.
  EXPECT_EQ(crash.substr(crash.size() - 37), "\n--- end of the game's log\nlast line\n");

  const std::string bug = testkit::ReadWholeFile(b);
  EXPECT_NE(bug.find("game build: unknown\n"), std::string::npos);
  EXPECT_EQ(bug.find("exit code:"), std::string::npos);
  // The last 29 characters are the whole "what happened" section, with the newline that
  // WriteReport adds after the user's words.
  EXPECT_EQ(bug.substr(bug.size() - 29), "\n--- what happened\nIt froze.\n");

  // Names in one second get counters; a name already taken is never reused.
  std::set<fs::path> names{a};
  for (int i = 0; i < 3; ++i) names.insert(WriteReport("crash", "t", build, {}, 1, "", ""));
  // The set drops equal paths, so 4 means that the first report and the three new ones all have
  // different names.
  EXPECT_EQ(names.size(), 4u);
  for (const fs::path& p : names) {
    EXPECT_EQ(p.extension(), L".txt");
    EXPECT_EQ(p.filename().wstring().rfind(L"crash-", 0), 0u);
  }
}

TEST_F(Reports, CountsOnlyLowerCaseTxt) {
  // The folder isn't there yet, which must count as 0 and not as an error.
  EXPECT_EQ(CountPendingReports(), 0);
  fs::create_directories(PendingReportsFolder());
  testkit::WriteWholeFile(PendingReportsFolder() / L"a.TXT", "");
  // This is how a report looks while it is being written: its extension is .part, so it isn't
  // counted.
  testkit::WriteWholeFile(PendingReportsFolder() / L"b.txt.part", "");
  testkit::WriteWholeFile(PendingReportsFolder() / L"c.txt", "");
  EXPECT_EQ(CountPendingReports(), 1);
}

TEST_F(Reports, KeepsTheLastThirtyGameLogs) {
  const fs::path logs = temp_.path() / L"data" / L"reports" / L"logs";
  fs::create_directories(logs);
  // Seconds 10 to 39 make exactly thirty logs. The copy 000099 is the 31st and sorts last, so only
  // 000010 has to go.
  for (int i = 10; i < 40; ++i) {
    testkit::WriteWholeFile(logs / ("crash-20260101-0000" + std::to_string(i) + ".log"), "old");
  }
  const fs::path game_log = temp_.path() / L"vosk12.log";
  testkit::WriteWholeFile(game_log, "new log");
  KeepGameLog(PendingReportsFolder() / L"crash-20260101-000099.txt", game_log);
  EXPECT_EQ(testkit::ReadWholeFile(logs / L"crash-20260101-000099.log"), "new log");
  EXPECT_FALSE(fs::exists(logs / L"crash-20260101-000010.log"));
  EXPECT_TRUE(fs::exists(logs / L"crash-20260101-000011.log"));
  // A missing log copies nothing and prunes nothing more.
  KeepGameLog(PendingReportsFolder() / L"crash-20260101-000098.txt", temp_.path() / L"missing.log");
  EXPECT_FALSE(fs::exists(logs / L"crash-20260101-000098.log"));
  EXPECT_TRUE(fs::exists(logs / L"crash-20260101-000011.log"));
}

}  // namespace
