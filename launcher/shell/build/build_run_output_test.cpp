/*
 * Checks how the tool's output becomes ToolLine values. The table feeds single lines to
 * ParseToolLine, while the other tests feed pieces to a ToolLineSplitter and collect the texts it
 * reports. The splitter keeps unfinished text between calls, so each of those tests uses one
 * splitter from start to end.
 */
#include "launcher/shell/build/build_run_output.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct LineCase {
  std::string line;
  ToolLine::Kind kind;
  float progress;
  std::string text;
};

class ToolOutputLine : public testing::TestWithParam<LineCase> {};

TEST_P(ToolOutputLine, IsReadAsTheToolMeantIt) {
  const ToolLine parsed = ParseToolLine(GetParam().line);
  EXPECT_EQ(parsed.kind, GetParam().kind);
  EXPECT_FLOAT_EQ(parsed.progress, GetParam().progress);
  EXPECT_EQ(parsed.text, GetParam().text);
}

// With "P abc def" strtof reads nothing and leaves its end at index 2; the text then starts at
// index 3, one character on, which gives "bc def". With "P 1" that start lies past the end of the
// line, so the text is empty.
INSTANTIATE_TEST_SUITE_P(
    Lines, ToolOutputLine,
    testing::Values(LineCase{"P 0.25 Translating code", ToolLine::kProgress, 0.25f, "Translating code"},
                    LineCase{"P 1", ToolLine::kProgress, 1.0f, ""},
                    LineCase{"P 0.5", ToolLine::kProgress, 0.5f, ""},
                    LineCase{"P abc def", ToolLine::kProgress, 0.0f, "bc def"},
                    LineCase{"P 0.75 Shaders\r", ToolLine::kProgress, 0.75f, "Shaders"},
                    LineCase{"P 0.1\tTab separated", ToolLine::kProgress, 0.1f, "Tab separated"},
                    LineCase{"P nan Lost", ToolLine::kProgress, 0.0f, "Lost"},
                    LineCase{"P 1e30 Far", ToolLine::kProgress, 1.0f, "Far"},
                    LineCase{"P -0.5 Back", ToolLine::kProgress, 0.0f, "Back"},
                    LineCase{"E Out of room\r\r", ToolLine::kError, 0.0f, "Out of room"},
                    LineCase{"E ", ToolLine::kError, 0.0f, ""}, LineCase{"P", ToolLine::kOther, 0.0f, ""},
                    LineCase{"Progress 0.5", ToolLine::kOther, 0.0f, ""},
                    LineCase{"X anything", ToolLine::kOther, 0.0f, ""}));

TEST(ToolLineSplitter, LinesAcrossPiecesAndNoLastLineWithoutLineFeed) {
  ToolLineSplitter splitter;
  std::vector<std::string> texts;
  const auto on_line = [&](const ToolLine& line) { texts.push_back(line.text); };
  const std::string one = "P 0.1 fir";
  const std::string two = "st\r\nE second\nP 0.9 unfinished";
  splitter.Feed(one.data(), one.size(), on_line);
  EXPECT_TRUE(texts.empty());
  splitter.Feed(two.data(), two.size(), on_line);
  EXPECT_EQ(texts, (std::vector<std::string>{"first", "second"}));
}

// A tool that never writes a line feed: its output is cut into lines of
// 64 KB, so the held text stays below that.
TEST(ToolLineSplitter, OutputWithoutLineFeedIsCutAt64KB) {
  ToolLineSplitter splitter;
  std::vector<std::string> texts;
  const auto on_line = [&](const ToolLine& line) { texts.push_back(line.text); };
  // These 40,962 bytes are below the limit of 65,536, so nothing is reported yet.
  const std::string piece = "E " + std::string(40 * 1024, 'x');
  splitter.Feed(piece.data(), piece.size(), on_line);
  EXPECT_TRUE(texts.empty());
  // The held text grows to 143,362 bytes: two cuts take 131,072 and 12,290 stay held. The first
  // cut starts with "E " and runs past the x's into the y's; the second is all y's, so it is a
  // line of no kind with an empty text.
  const std::string more(100 * 1024, 'y');
  splitter.Feed(more.data(), more.size(), on_line);
  ASSERT_EQ(texts.size(), 2u);  // 140 KB: two whole 64 KB lines, the rest held
  EXPECT_EQ(texts[0].size(), kMaxToolLineBytes - 2);
  EXPECT_EQ(texts[0].back(), 'y');
  const std::string end = "\nE last\n";
  splitter.Feed(end.data(), end.size(), on_line);
  ASSERT_EQ(texts.size(), 4u);  // the rest has no "E " of its own: a line of no kind
  EXPECT_EQ(texts[2], "");
  EXPECT_EQ(texts[3], "last");
}

}  // namespace
