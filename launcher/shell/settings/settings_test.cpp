/*
 * Checks the settings text in three stages: the exact bytes written, the fields read from a table
 * of inputs, and the round trip through a real folder. The first two groups work on strings alone
 * and touch no file. The file group points LAUNCHER_DATA at a folder below a temporary one, so
 * that loading and saving happen there. The default text is the expected result in both the
 * formatting and the file tests.
 */
#include "launcher/shell/settings/settings.h"

#include <gtest/gtest.h>

#include "launcher/shell/test_support/scoped_env.h"
#include "tests/support/run_program.h"

namespace {

const char kDefaults[] = "crash_reports=ask\r\nfull_screen=no\r\nframe_rate=60\r\nvsync=off\r\n";

TEST(SettingsFormat, DefaultsAreWrittenExactly) { EXPECT_EQ(FormatSettings(Settings{}), kDefaults); }

TEST(SettingsFormat, EveryValueIsWrittenInOrder) {
  Settings s;
  s.crash_reports = 1;
  s.full_screen = true;
  s.frame_rate = 30;
  s.vsync = 2;
  s.seen_version = "0.7.6";
  EXPECT_EQ(FormatSettings(s),
            "crash_reports=yes\r\nfull_screen=yes\r\nframe_rate=30\r\nvsync=adaptive\r\n"
            "seen_version=0.7.6\r\n");
  // The same object is changed further, so full screen and the seen version keep their values from
  // above and must appear again.
  s.crash_reports = 0;
  s.vsync = 1;
  s.frame_rate = 25;  // anything but 30 is written as 60
  EXPECT_EQ(FormatSettings(s),
            "crash_reports=no\r\nfull_screen=yes\r\nframe_rate=60\r\nvsync=on\r\n"
            "seen_version=0.7.6\r\n");
}

// One input text and the fields expected from it. The name becomes the suffix of the test's name,
// so it must be unique and hold only letters, digits or underscores.
struct ParseCase {
  const char* name;
  const char* text;
  int crash_reports;
  bool full_screen;
  int frame_rate;
  int vsync;
  const char* seen_version;
};

class SettingsParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(SettingsParse, ReadsValues) {
  const ParseCase& c = GetParam();
  Settings s = ParseSettings(c.text);
  EXPECT_EQ(s.crash_reports, c.crash_reports);
  EXPECT_EQ(s.full_screen, c.full_screen);
  EXPECT_EQ(s.frame_rate, c.frame_rate);
  EXPECT_EQ(s.vsync, c.vsync);
  EXPECT_EQ(s.seen_version, c.seen_version);
  EXPECT_FALSE(s.file_existed);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsParse,
    ::testing::Values(
        ParseCase{"Empty", "", -1, false, 60, 0, ""},
        ParseCase{"AllSet", "crash_reports=yes\nfull_screen=yes\nframe_rate=30\nvsync=on\nseen_version=0.7.5\n",
                  1, true, 30, 1, "0.7.5"},
        ParseCase{"CarriageReturnsReadTheSame",
                  "crash_reports=no\r\nfull_screen=yes\r\nframe_rate=30\r\nvsync=adaptive\r\nseen_version=0.7.5\r\n",
                  0, true, 30, 2, "0.7.5"},
        ParseCase{"NoFinalLineFeed", "vsync=on", -1, false, 60, 1, ""},
        ParseCase{"AskAndEmpty", "crash_reports=ask\nvsync=\n", -1, false, 60, 0, ""},
        ParseCase{"OtherCaseIsTheDefault", "crash_reports=Yes\nfull_screen=YES\nvsync=On\n", -1, false, 60, 0, ""},
        ParseCase{"BlanksAreNotTrimmed", "full_screen=yes \nframe_rate= 30\nvsync=on \n", -1, false, 60, 0, ""},
        ParseCase{"KeysAreCaseSensitive", "Full_Screen=yes\nVSYNC=on\n", -1, false, 60, 0, ""},
        ParseCase{"BadFrameRate", "frame_rate=25\n", -1, false, 60, 0, ""},
        ParseCase{"UnknownLinesAndCommentsIgnored",
                  "# full_screen=yes\ncolour=blue\n\nfull_screen=yes\nframe_rate=30x\n", -1, true, 60, 0, ""},
        ParseCase{"RepeatedKeyTakesTheLast", "vsync=on\nvsync=adaptive\nfull_screen=yes\nfull_screen=no\n", -1,
                  false, 60, 2, ""},
        ParseCase{"SeenVersionKeptAsItIs", "seen_version= 0.7.7 \n", -1, false, 60, 0, " 0.7.7 "}),
    [](const auto& info) { return std::string(info.param.name); });

// GoogleTest builds a new fixture for each test. The members depend on their declaration order:
// data is built from temp, and env from data.
class SettingsFile : public ::testing::Test {
 protected:
  testkit::TempFolder temp;
  // Neither level is created here, so a first save has to make both.
  std::filesystem::path data = temp.path() / L"deep" / L"launcher";
  ScopedEnv env{L"LAUNCHER_DATA", data.wstring()};
};

TEST_F(SettingsFile, MissingFileGivesDefaults) {
  Settings s = LoadSettings();
  EXPECT_FALSE(s.file_existed);
  EXPECT_EQ(FormatSettings(s), kDefaults);
}

TEST_F(SettingsFile, SaveCreatesTheFolderAndRoundTrips) {
  SaveSettings(Settings{});
  EXPECT_EQ(testkit::ReadWholeFile(data / L"settings.txt"), kDefaults);
  Settings back = LoadSettings();
  EXPECT_TRUE(back.file_existed);
  EXPECT_TRUE(back.seen_version.empty());
  EXPECT_EQ(FormatSettings(back), kDefaults);
}

// Loading and saving cleans the file: the comment and the extra key vanish, vsync=On becomes off
// because case counts, and the second frame_rate line, 31, turns the 30 before it back into 60.
TEST_F(SettingsFile, OddValuesAreWrittenBackNormalised) {
  std::filesystem::create_directories(data);
  testkit::WriteWholeFile(data / L"settings.txt",
                          "# my settings\ncrash_reports=ask\nvsync=On\nframe_rate=30\nframe_rate=31\n"
                          "full_screen=yes\nextra=1\nseen_version=0.7.4\n");
  Settings s = LoadSettings();
  ASSERT_TRUE(s.file_existed);
  SaveSettings(s);
  EXPECT_EQ(testkit::ReadWholeFile(data / L"settings.txt"),
            "crash_reports=ask\r\nfull_screen=yes\r\nframe_rate=60\r\nvsync=off\r\nseen_version=0.7.4\r\n");
  // The file is replaced whole; no side file stays behind.
  EXPECT_FALSE(std::filesystem::exists(data / L"settings.txt.tmp"));
}

TEST_F(SettingsFile, UnwritableFolderIsSilent) {
  // The data folder's place is taken by a file: nothing can be written.
  std::filesystem::create_directories(data.parent_path());
  testkit::WriteWholeFile(data, "not a folder");
  // Creating the folder fails into an error code, and opening the side file below a plain file
  // fails too, so the save returns before the rename.
  SaveSettings(Settings{});
  EXPECT_EQ(testkit::ReadWholeFile(data), "not a folder");
  EXPECT_FALSE(LoadSettings().file_existed);
}

}  // namespace
