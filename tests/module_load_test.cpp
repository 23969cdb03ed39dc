// The host program loading the game's main module at start-up, with the
// stand-in game library and a synthetic default.xex in the disc folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "tests/support/run_program.h"
#include "tests/support/standin_game.h"
#include "tests/support/xex_writer.h"

namespace {

// Guest address 82001040, the place the data import message must name. It serves both as the
// import's record in the library list and as the address of the word written there.
constexpr uint32_t kRecordAt = 0x82001000 + 0x40;

// One working folder and the program to run in it. The folder lives as long as this object, so a
// test can run, change default.xex and run again in the same place.
struct Start {
  testkit::TempFolder work;
  std::wstring program;
  // Leaves the game folder empty: until WriteXex is called, a run finds no default.xex. Widening
  // the name character by character is enough because the names used here are ASCII.
  explicit Start(const std::string& game = "vosk12")
      : program(std::wstring(game.begin(), game.end()) + L".exe") {
    testkit::InstallStandinCode(game, work.path());
    std::filesystem::create_directories(work.path() / L"game");
  }
  // The iterator pair carries the length along, so zero bytes in the image do not cut the string
  // short.
  void WriteXex(const std::vector<uint8_t>& bytes) {
    testkit::WriteWholeFile(work.path() / L"game" / L"default.xex",
                            std::string(bytes.begin(), bytes.end()));
  }
  // Passes no arguments, so the program has to find game/default.xex from its working folder
  // alone.
  testkit::ProgramResult Run() {
    testkit::ProgramOptions options;
    options.working_folder = work.path();
    return testkit::RunProgram(testkit::BuildBinFolder() / program, options);
  }
};

// Cuts each line after its first "] ", so patterns need not know the log prefix. A later "] "
// inside the message stays, and a line without one is kept whole.
std::vector<std::string> Messages(const std::string& output) {
  std::vector<std::string> out;
  for (const std::string& line : testkit::SplitLines(output)) {
    const size_t end = line.find("] ");
    out.push_back(end == std::string::npos ? line : line.substr(end + 2));
  }
  return out;
}

// The pattern must cover the whole line, since regex_match accepts no partial match; patterns that
// leave the rest open therefore end in ".*".
bool HasMatch(const std::vector<std::string>& lines, const std::string& pattern) {
  const std::regex re(pattern);
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& l) { return std::regex_match(l, re); });
}

TEST(MainModuleLoad, MapsDefaultXexAndBindsItsDataImports) {
  Start s;
  const uint32_t entry = testkit::kGameAMain.code_base + 0x100;
  // The word at the record holds the import's ordinal, 173, which the loader's message shows again
  // as #173 beside the name it resolved.
  s.WriteXex(testkit::MakeModuleXex(testkit::kGameAMain, entry, {{"xboxkrnl.exe", {kRecordAt}}},
                                    {{kRecordAt, 173}}));
  testkit::ProgramResult r = s.Run();
  const std::vector<std::string> lines = Messages(r.output);
  EXPECT_TRUE(HasMatch(lines,
                       "loader: default\\.xex data import "
                       "xboxkrnl\\.exe!__imp__KeTimeStampBundle \\(#173\\) at 82001040 -> "
                       "[0-9A-F]{8}"))
      << r.output;
  // The size is the image's 0x013B0000 bytes: 315 blocks of 64 KB, or 20160 KB. The entry is the
  // code base 82240000 plus the 0x100 chosen above.
  EXPECT_TRUE(HasMatch(lines,
                       "loader: default\\.xex mapped at 82000000 \\(20160 KB\\), [0-9]+ "
                       "functions, entry 82240100"))
      << r.output;
  EXPECT_TRUE(HasMatch(lines, "fs: disc = .*\\\\game, user data = .*\\\\userdata")) << r.output;
}

// A disc folder named on the command line with a letter outside ASCII: the
// loader and the file system both find the same folder.
TEST(MainModuleLoad, DiscFolderArgumentOutsideAsciiReachesBothLoaderAndFileSystem) {
  // Start also makes the usual game folder, but no default.xex is put there, so a mapped module
  // can only have come from the folder given as argument.
  Start s;
  const std::wstring folder = L"Spiel \u00E9";
  std::filesystem::create_directories(s.work.path() / folder);
  testkit::WriteWholeFile(s.work.path() / folder / L"default.xex", [] {
    const std::vector<uint8_t> x = testkit::MakeModuleXex(testkit::kGameAMain, testkit::kGameAMain.code_base);
    return std::string(x.begin(), x.end());
  }());
  testkit::ProgramOptions options;
  options.working_folder = s.work.path();
  options.args = {folder};
  const testkit::ProgramResult r = testkit::RunProgram(testkit::BuildBinFolder() / s.program, options);
  const std::vector<std::string> lines = Messages(r.output);
  EXPECT_TRUE(HasMatch(lines, "loader: default\\.xex mapped at 82000000 .*")) << r.output;
  // The log is compared as bytes: the one wide character 00E9 of the folder name has to appear as
  // its two UTF-8 bytes, C3 A9.
  EXPECT_TRUE(HasMatch(lines, "fs: disc = .*\\\\Spiel \xC3\xA9, user data = .*")) << r.output;
}

TEST(MainModuleLoad, GameBMapsItsOwnBounds) {
  Start s("dravik12");
  s.WriteXex(testkit::MakeModuleXex(testkit::kGameBMain, testkit::kGameBMain.code_base));
  const std::vector<std::string> lines = Messages(s.Run().output);
  // 29888 KB is 0x01D30000 bytes, against 20160 KB for the other game. The entry was given as the
  // bare code base, so it shows up as 82380000 without an offset.
  EXPECT_TRUE(HasMatch(lines,
                       "loader: default\\.xex mapped at 82000000 \\(29888 KB\\), [0-9]+ "
                       "functions, entry 82380000"));
  EXPECT_TRUE(HasMatch(lines, "fs: disc = .*"));
}

TEST(MainModuleLoad, WrongSizeIsRefusedWithExitCode1) {
  Start s;
  // The last argument makes the image state a size 0x10000 below the expected 013B0000; the base
  // still matches, so the size alone causes the refusal.
  s.WriteXex(testkit::MakeModuleXex(testkit::kGameAMain, 0, {}, {}, 0x013A0000));
  testkit::ProgramResult r = s.Run();
  EXPECT_EQ(r.exit_code, 1u);
  const std::vector<std::string> lines = Messages(r.output);
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "loader: game/default.xex has base 82000000 size 013A0000, expected "
                      "82000000/013B0000 (did the recompile use a different file?)"),
            lines.end())
      << r.output;
  // The file system's line belongs to a successful start, so its absence shows that start-up
  // stopped at the loader.
  EXPECT_EQ(r.output.find("fs: disc"), std::string::npos);
}

TEST(MainModuleLoad, MissingOrDamagedFileIsRefusedWithExitCode1) {
  Start s;
  testkit::ProgramResult r = s.Run();
  EXPECT_EQ(r.exit_code, 1u);
  std::vector<std::string> lines = Messages(r.output);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "loader: can't read game/default.xex"),
            lines.end())
      << r.output;

  std::vector<uint8_t> bytes = testkit::MakeModuleXex(testkit::kGameAMain, 0);
  bytes.resize(bytes.size() / 2);  // the basic blocks run past the end
  s.WriteXex(bytes);
  r = s.Run();
  EXPECT_EQ(r.exit_code, 1u);
  lines = Messages(r.output);
  // A file that can be opened but not unpacked is reported with base and size zero, so it fails
  // the same comparison as an image of the wrong size.
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "loader: game/default.xex has base 00000000 size 00000000, expected "
                      "82000000/013B0000 (did the recompile use a different file?)"),
            lines.end())
      << r.output;
}

}  // namespace
