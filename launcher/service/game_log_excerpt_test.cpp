#include "launcher/service/game_log_excerpt.h"

#include <gtest/gtest.h>

#include "tests/support/run_program.h"

namespace {

std::string Lines(int from, int to) {
  std::string out;
  for (int i = from; i <= to; ++i) out += "line " + std::to_string(i) + "\n";
  return out;
}

class Excerpt : public ::testing::Test {
 protected:
  std::string Of(const std::string& bytes, size_t kept) {
    testkit::WriteWholeFile(temp_.path() / L"game.log", bytes);
    return GameLogExcerpt(temp_.path() / L"game.log", kept);
  }
  testkit::TempFolder temp_;
};

TEST_F(Excerpt, ShortLogIsWholeWithoutMarkers) {
  const std::string log = "host video: 1280x720\r\n" + Lines(2, 150);
  EXPECT_EQ(Of(log, 200), "host video: 1280x720\n" + Lines(2, 150));
}

TEST_F(Excerpt, GraphicsLinesFromBeforeTheTail) {
  std::string log = Lines(1, 2) + "host video: window\n" + "Wine frames presented: 9\n" + "wine lower case\n" +
                    Lines(6, 5000);
  EXPECT_EQ(Of(log, 200), "--- from the start of the game's log\nhost video: window\n"
                          "--- the end of the game's log\n" + Lines(4801, 5000));
}

TEST_F(Excerpt, LongLinesAreCutAndMissingFilesAreEmpty) {
  const std::string exact(300, 'a'), longer(301, 'b');
  EXPECT_EQ(Of(exact + "\n" + longer, 10), exact + "\n" + std::string(300, 'b') + " ...\n");
  EXPECT_EQ(Of("", 10), "");
  EXPECT_EQ(GameLogExcerpt(temp_.path() / L"missing.log", 10), "");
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
