/*
 * Writes small logs into a temporary folder and compares the whole excerpt with the expected text.
 * The cases go from a log shorter than the tail, through graphics lines ahead of the tail, to cuts
 * around the 300-byte limit and the limit of sixteen chosen lines.
 */
#include "launcher/service/game_log_excerpt.h"

#include <gtest/gtest.h>

#include "launcher/shell/test_support/scoped_env.h"
#include "tests/support/run_program.h"

namespace {

std::string Lines(int from, int to) {
  std::string out;
  for (int i = from; i <= to; ++i) out += "line " + std::to_string(i) + "\n";
  return out;
}

class Excerpt : public ::testing::Test {
 protected:
  // Each call writes the same game.log anew, so one test can try several logs in turn.
  std::string Of(const std::string& bytes, size_t kept, const std::filesystem::path& game_folder = {}) {
    testkit::WriteWholeFile(temp_.path() / L"game.log", bytes);
    return GameLogExcerpt(temp_.path() / L"game.log", kept, game_folder);
  }
  testkit::TempFolder temp_;
};

TEST_F(Excerpt, ShortLogIsWholeWithoutMarkers) {
  // 150 lines fit into the 200 kept, so the graphics line is already in the tail and no marker
  // appears; the carriage return is dropped.
  const std::string log = "host video: 1280x720\r\n" + Lines(2, 150);
  EXPECT_EQ(Of(log, 200), "host video: 1280x720\n" + Lines(2, 150));
}

TEST_F(Excerpt, GraphicsLinesFromBeforeTheTail) {
  // 5000 lines in all. The frame counter is refused although it holds "Wine", and "wine" in lower
  // case doesn't match.
  std::string log = Lines(1, 2) + "host video: window\n" + "Wine frames presented: 9\n" + "wine lower case\n" +
                    Lines(6, 5000);
  EXPECT_EQ(Of(log, 200), "--- from the start of the game's log\nhost video: window\n"
                          "--- the end of the game's log\n" + Lines(4801, 5000));
}

TEST_F(Excerpt, LongLinesAreCutAndMissingFilesAreEmpty) {
  const std::string exact(300, 'a'), longer(301, 'b');
  // 300 bytes pass uncut, 301 don't; the last line gains the line feed it lacked.
  EXPECT_EQ(Of(exact + "\n" + longer, 10), exact + "\n" + std::string(300, 'b') + " ...\n");
  EXPECT_EQ(Of("", 10), "");
  EXPECT_EQ(GameLogExcerpt(temp_.path() / L"missing.log", 10), "");
}

// A name or a path that the cut at 300 bytes would split is anonymised
// whole first; the cut never splits a UTF-8 character.
TEST_F(Excerpt, LongLinesAreAnonymisedBeforeTheCut) {
  ScopedEnv user(L"USERNAME", std::wstring(L"Zdenka"));
  ScopedEnv home(L"USERPROFILE", std::wstring(L"C:\\users\\Zdenka"));
  const std::string dots(297, '.');
  struct Case {
    std::string line, expected;
  } cases[] = {
      {dots + "Zdenka played\n", dots + "<us ...\n"},
      {std::string(290, '.') + " C:/Users/ZDENKA/AppData/x\n", std::string(290, '.') + " <home>/Ap ...\n"},
      {std::string(280, '.') + "D:\\Games\\VOSK 12\\vosk12.xex\n", std::string(280, '.') + "<game folder>\\vosk12 ...\n"},
      {std::string(299, 'a') + "\xc3\xa9" + "bc\n", std::string(299, 'a') + " ...\n"},
      {std::string(298, 'a') + "\xe2\x82\xac" + "bc\n", std::string(298, 'a') + " ...\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Of(c.line, 10, L"d:\\games\\vosk 12"), c.expected);
  }
  // Short lines are left to the report's own anonymising.
  EXPECT_EQ(Of("Zdenka\n", 10), "Zdenka\n");
}

TEST_F(Excerpt, OnlyTheFirstSixteenGraphicsLinesAreChosen) {
  std::string log;
  for (int i = 0; i < 20; ++i) log += "full screen " + std::to_string(i) + "\n";
  log += Lines(1, 3);
  const std::string out = Of(log, 3);
  EXPECT_NE(out.find("full screen 15\n--- the end of the game's log\nline 1\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("full screen 16"), std::string::npos);
}

}  // namespace
