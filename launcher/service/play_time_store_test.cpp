#include "launcher/service/play_time_store.h"

#include <gtest/gtest.h>

#include "launcher/shell/test_support/scoped_env.h"
#include "tests/support/run_program.h"

namespace {

// The table is read once per run, so the whole life of the file is one test.
TEST(PlayTimeStore, ReadsOnceAddsAndRewritesTheFile) {
  testkit::TempFolder temp;
  const std::filesystem::path data = temp.path() / L"data";
  ScopedEnv env(L"LAUNCHER_DATA", data.wstring());
  std::filesystem::create_directories(data);
  testkit::WriteWholeFile(data / L"playtime.txt",
                          "vosk12=1e3\r\nno equals sign\n\ndravik12=5\ndravik12=7.9\nodd=abc\n");
  EXPECT_EQ(PlayTimeFilePath(), data / L"playtime.txt");
  EXPECT_EQ(PlayMinutes("vosk12"), 16);  // 1000 s

  AddPlayTime("vosk12", 0);
  AddPlayTime("vosk12", -3);
  EXPECT_EQ(testkit::ReadWholeFile(data / L"playtime.txt").substr(0, 10), "vosk12=1e3");

  AddPlayTime("vosk12", 19.9);
  AddPlayTime("tester", 119.9);
  EXPECT_EQ(PlayMinutes("tester"), 1);
  EXPECT_EQ(PlayMinutes("never"), 0);
  AddPlayTime("tester", 0.05);
  EXPECT_EQ(testkit::ReadWholeFile(data / L"playtime.txt"),
            "dravik12=7\r\nnever=0\r\nodd=0\r\ntester=119\r\nvosk12=1019\r\n");
  EXPECT_FALSE(std::filesystem::exists(data / L"playtime.txt.new"));
}

}  // namespace
