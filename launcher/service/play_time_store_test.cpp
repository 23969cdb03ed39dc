/*
 * Follows one playtime.txt from first read to last rewrite, then tries the number rules on odd
 * values. The store keeps its table for the whole run, so the first test must set up its folder
 * and file before it asks the store anything, and its later steps build on the earlier ones. The
 * number tests touch no file.
 */
#include "launcher/service/play_time_store.h"

#include <gtest/gtest.h>

#include <limits>

#include "launcher/shell/test_support/scoped_env.h"
#include "tests/support/run_program.h"

namespace {

// The table is read once per run, so the whole life of the file is one test.
TEST(PlayTimeStore, ReadsOnceAddsAndRewritesTheFile) {
  testkit::TempFolder temp;
  const std::filesystem::path data = temp.path() / L"data";
  ScopedEnv env(L"LAUNCHER_DATA", data.wstring());
  std::filesystem::create_directories(data);
  // Lines without an equals sign are skipped, a repeated game keeps its last value (7.9) and "abc"
  // reads as 0.
  testkit::WriteWholeFile(data / L"playtime.txt",
                          "vosk12=1e3\r\nno equals sign\n\ndravik12=5\ndravik12=7.9\nodd=abc\n");
  EXPECT_EQ(PlayTimeFilePath(), data / L"playtime.txt");
  EXPECT_EQ(PlayMinutes("vosk12"), 16);  // 1000 s

  AddPlayTime("vosk12", 0);
  AddPlayTime("vosk12", -3);
  // Zero and negative times return before any saving; a rewrite would have turned 1e3 into 1000.
  EXPECT_EQ(testkit::ReadWholeFile(data / L"playtime.txt").substr(0, 10), "vosk12=1e3");

  AddPlayTime("vosk12", 19.9);
  AddPlayTime("tester", 119.9);
  EXPECT_EQ(PlayMinutes("tester"), 1);
  // Asking for an unknown game enters it with 0 seconds, hence never=0 in the file below.
  EXPECT_EQ(PlayMinutes("never"), 0);
  // The table keeps fractions that the file drops: 119.9 + 0.05 is written as 119.
  AddPlayTime("tester", 0.05);
  // Sorted by id as the map holds them, with \r\n because the file is written in text mode.
  EXPECT_EQ(testkit::ReadWholeFile(data / L"playtime.txt"),
            "dravik12=7\r\nnever=0\r\nodd=0\r\ntester=119\r\nvosk12=1019\r\n");
  EXPECT_FALSE(std::filesystem::exists(data / L"playtime.txt.new"));
}

}  // namespace

namespace {

// Values that aren't finite seconds count as nothing; results stay in range.
TEST(PlayTimeNumbers, OddValuesStayInRange) {
  struct Read {
    const char* value;
    double seconds;
  };
  for (const Read& r : {Read{"1e999", 0}, Read{"-1e999", 0}, Read{"nan", 0}, Read{"inf", 0}, Read{"-50", 0},
                        Read{"12.5", 12.5}, Read{" 7x", 7}, Read{"abc", 0}, Read{"1e300", 1e300}}) {
    EXPECT_EQ(PlayTimeSeconds(r.value), r.seconds) << r.value;
  }
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const int most = std::numeric_limits<int>::max();
  EXPECT_EQ(WholeMinutes(119.9), 1);
  EXPECT_EQ(WholeMinutes(3700), 61);
  EXPECT_EQ(WholeMinutes(nan), 0);
  EXPECT_EQ(WholeMinutes(-120), 0);
  EXPECT_EQ(WholeMinutes(1e300), most);
  EXPECT_EQ(WholeMinutes(inf), most);
  // One minute count above the largest int would overflow; this is 0.98 past it and is held there.
  EXPECT_EQ(WholeMinutes(60.0 * most + 59), most);
  EXPECT_EQ(WholeMinutes(60.0 * (most - 1)), most - 1);

  const uint64_t all = std::numeric_limits<uint64_t>::max();
  EXPECT_EQ(WrittenSeconds(119.9), 119u);
  EXPECT_EQ(WrittenSeconds(nan), 0u);
  EXPECT_EQ(WrittenSeconds(-3), 0u);
  EXPECT_EQ(WrittenSeconds(inf), all);
  EXPECT_EQ(WrittenSeconds(1e300), all);
  // 2^64 itself no longer fits, so converting it without the limit would be undefined.
  EXPECT_EQ(WrittenSeconds(18446744073709551616.0), all);
  EXPECT_EQ(WrittenSeconds(18446744073709549568.0), 18446744073709549568u);  // the largest double below 2^64
}

}  // namespace
