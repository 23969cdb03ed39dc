/*
 * Runs JudgeGameEnd on real files in a temporary folder and reads back the reports it writes. The
 * fixture points LAUNCHER_DATA into that folder, so the reports land there and each test starts
 * with none pending. The tests cover a clean end, a clean end of a game that isn't ready, and
 * crashes with and without logs.
 */
#include "launcher/shell/library/game_end.h"

#include <gtest/gtest.h>

#include "launcher/service/reports.h"
#include "launcher/shell/test_support/pending_reports.h"
#include "launcher/shell/test_support/scoped_env.h"
#include "tests/support/run_program.h"

namespace {

namespace fs = std::filesystem;

class GameEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = temp_.path() / L"vosk12";
    fs::create_directories(folder_ / L"game");
    entry_ = MakeGameEntries()[0];
    entry_.game_folder = folder_;
    entry_.exe_path = folder_ / L"vosk12.exe";
    entry_.status = "Running";
  }
  std::vector<fs::path> Pending() { return PendingReportFiles(); }
  testkit::TempFolder temp_;
  // Must be declared after temp_, whose path it uses: members are built in order of declaration
  // and destroyed in reverse.
  ScopedEnv data_{L"LAUNCHER_DATA", (temp_.path() / L"data").wstring()};
  fs::path folder_;
  GameEntry entry_;
  // No count can be -1, so a test can tell whether JudgeGameEnd wrote to it.
  int pending_ = -1;
};

TEST_F(GameEnd, CleanExitIsReadyWithoutReport) {
  JudgeGameEnd(entry_, 0, &pending_);
  EXPECT_EQ(entry_.status, "Ready");
  EXPECT_TRUE(Pending().empty());
  EXPECT_EQ(pending_, -1);
}

// A faked clean end of a game that has no files yet leaves its status alone.
TEST_F(GameEnd, CleanExitOfAGameNotReadyKeepsItsStatus) {
  entry_.not_ready = entry_.needs_iso = true;
  entry_.status = "Choose it, or use \"ISOs GO HERE\"";
  JudgeGameEnd(entry_, 0, &pending_);
  EXPECT_EQ(entry_.status, "Choose it, or use \"ISOs GO HERE\"");
}

TEST_F(GameEnd, CrashWritesAReportWithTheEndOfBothLogs) {
  std::string log;
  for (int i = 1; i <= 250; ++i) log += "host line " + std::to_string(i) + "\r\n";
  testkit::WriteWholeFile(folder_ / L"vosk12.log", log);
  testkit::WriteWholeFile(folder_ / L"vkd3d.log", "vkd3d says hello\n");

  JudgeGameEnd(entry_, 0xC0000005u, &pending_);
  EXPECT_EQ(entry_.status, "It crashed (code C0000005). A crash report was saved.");
  const std::vector<fs::path> reports = Pending();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(pending_, 1);
  const std::string name = reports[0].filename().string();
  EXPECT_EQ(name.rfind("crash-", 0), 0u) << name;
  const std::string text = testkit::ReadWholeFile(reports[0]);
  EXPECT_NE(text.find("kind: crash\ngame: VOSK Zevezira 12\ngame build: unknown\nlauncher: 0.7.7\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("\nexit code: C0000005\n"), std::string::npos);
  const size_t log_start = text.find("\n--- end of the game's log\nhost line 51\n");
  ASSERT_NE(log_start, std::string::npos) << text;
  EXPECT_EQ(text.find("host line 50\n"), std::string::npos);
  EXPECT_NE(text.find("host line 250\n\n--- end of vkd3d-proton's log (graphics on Linux)\nvkd3d says hello\n"),
            std::string::npos);
  // The host's log is kept beside the report's name.
  fs::path kept = temp_.path() / L"data" / L"reports" / L"logs" / reports[0].stem();
  kept += L".log";
  // The kept copy is the whole log, byte for byte, with all 250 lines and their \r\n endings,
  // unlike the excerpt.
  EXPECT_EQ(testkit::ReadWholeFile(kept), log);
}

// Neither log file exists here, so the report has the exit code but no log section.
TEST_F(GameEnd, CrashWithoutLogsStillWritesTheReport) {
  JudgeGameEnd(entry_, 1, &pending_);
  const std::vector<fs::path> reports = Pending();
  ASSERT_EQ(reports.size(), 1u);
  const std::string text = testkit::ReadWholeFile(reports[0]);
  EXPECT_NE(text.find("exit code: 00000001\n"), std::string::npos);
  EXPECT_EQ(text.find("--- end of the game's log"), std::string::npos);
}

}  // namespace
