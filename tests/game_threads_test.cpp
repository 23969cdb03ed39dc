// The first game run end to end: the host program loads the demo game (the
// stand-in library and a synthetic default.xex), starts thread "main" at the
// entry, whose threads scenario uses a second thread, an event, a semaphore,
// a mutant, a contended critical section, TLS, an APC and a DPC; the process
// ends with the code the entry returned.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "tests/standin_game/standin_layout.h"
#include "tests/support/run_program.h"
#include "tests/support/standin_demo.h"
#include "tests/support/standin_game.h"
#include "tests/support/xex_writer.h"

namespace {

struct RunCase {
  const char* game;
  const wchar_t* exit_text;  // GV_STANDIN_EXIT
  uint32_t exit_code;
};

class GameThreads : public ::testing::TestWithParam<RunCase> {};

std::vector<std::string> Messages(const std::string& output) {
  std::vector<std::string> out;
  for (const std::string& line : testkit::SplitLines(output)) {
    const size_t end = line.find("] ");
    out.push_back(end == std::string::npos ? line : line.substr(end + 2));
  }
  return out;
}

size_t IndexOf(const std::vector<std::string>& lines, const std::string& pattern) {
  const std::regex re(pattern);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (std::regex_match(lines[i], re)) return i;
  }
  return std::string::npos;
}

TEST_P(GameThreads, MainThreadsCodeIsTheProcessExitCode) {
  const RunCase& c = GetParam();
  testkit::TempFolder work;
  testkit::WriteDemoGame(c.game, work.path());
  testkit::ProgramOptions options;
  options.working_folder = work.path();
  options.set_env = {{L"VOSK_NOWINDOW", L"1"},
                     {L"GV_STANDIN_SCENARIO", L"threads"},
                     {L"GV_STANDIN_EXIT", c.exit_text}};
  const std::string game = c.game;
  const testkit::ProgramResult r = testkit::RunProgram(
      testkit::BuildBinFolder() / (std::wstring(game.begin(), game.end()) + L".exe"), options);
  ASSERT_TRUE(r.started);
  ASSERT_FALSE(r.timed_out) << r.output;
  EXPECT_EQ(r.exit_code, c.exit_code) << r.output;

  const std::vector<std::string> lines = Messages(r.output);
  const size_t stack = IndexOf(lines, "default stack size 80000");
  const size_t main_start =
      IndexOf(lines, "thread 1 start 82[0-9A-F]{3}100 ctx 00000000, host tid [0-9]+");
  const size_t create = IndexOf(lines,
                                "ExCreateThread: id 2 start 82[0-9A-F]{3}500 ctx [0-9A-F]{8} stack "
                                "0 flags 00000001 \\(lr [0-9A-F]{8}\\)");
  const size_t worker_start =
      IndexOf(lines, "thread 2 start 82[0-9A-F]{3}500 ctx [0-9A-F]{8}, host tid [0-9]+");
  const size_t worker_exit = IndexOf(lines, "thread 2 exit 00000055");
  char main_exit_text[64];
  std::snprintf(main_exit_text, sizeof main_exit_text, "thread 1 exit %08X", c.exit_code);
  const size_t main_exit = IndexOf(lines, main_exit_text);
  const size_t summary = IndexOf(lines, "unimplemented imports called: [0-9]+ distinct");
  char exited_text[64];
  std::snprintf(exited_text, sizeof exited_text, "main thread exited with %08X", c.exit_code);
  for (size_t at : {stack, main_start, create, worker_start, worker_exit, main_exit, summary}) {
    ASSERT_NE(at, std::string::npos) << r.output;
  }
  EXPECT_LT(stack, main_start);
  EXPECT_LT(main_start, create);
  EXPECT_LT(worker_start, worker_exit);
  EXPECT_LT(worker_exit, main_exit);
  EXPECT_LT(main_exit, summary);
  EXPECT_EQ(lines.back(), exited_text) << r.output;
  // Thread "main" logs under its own name.
  EXPECT_NE(r.output.find(" main  ] thread 1 start"), std::string::npos) << r.output;
}

INSTANTIATE_TEST_SUITE_P(Runs, GameThreads,
                         ::testing::Values(RunCase{"vosk12", L"600D", 0x600D},
                                           RunCase{"vosk12", L"C0000005", 0xC0000005},
                                           RunCase{"dravik12", L"1234", 0x1234}),
                         [](const auto& info) {
                           return std::string(info.param.game) + "_" + std::to_string(info.index);
                         });

// The "clock" thread keeps KeTimeStampBundle current only for an image that
// imports it: the entry reads the bundle through the import slot the loader
// bound and sees it advance; an image without the import has nothing bound.
class ClockBundle : public ::testing::TestWithParam<bool> {};

TEST_P(ClockBundle, IsKeptCurrentOnlyWhenTheImageImportsIt) {
  const bool imported = GetParam();
  testkit::TempFolder work;
  testkit::InstallStandinCode("vosk12", work.path());
  const uint32_t slot = testkit::kGameAMain.image_base + standin::kBundleSlotOffset;
  std::vector<testkit::XexImportLibrarySpec> libraries;
  std::vector<std::pair<uint32_t, uint32_t>> words;
  if (imported) {
    libraries.push_back({"xboxkrnl.exe", {slot}});
    words.push_back({slot, 173});  // KeTimeStampBundle
  }
  const std::vector<uint8_t> xex = testkit::MakeModuleXex(
      testkit::kGameAMain, testkit::kGameAMain.code_base + standin::kEntryOffset, libraries, words);
  std::filesystem::create_directories(work.path() / L"game");
  testkit::WriteWholeFile(work.path() / L"game" / L"default.xex", std::string(xex.begin(), xex.end()));

  testkit::ProgramOptions options;
  options.working_folder = work.path();
  options.set_env = {{L"VOSK_NOWINDOW", L"1"}, {L"GV_STANDIN_SCENARIO", L"clock_bundle"}};
  const testkit::ProgramResult r =
      testkit::RunProgram(testkit::BuildBinFolder() / L"vosk12.exe", options);
  ASSERT_TRUE(r.started);
  ASSERT_FALSE(r.timed_out) << r.output;
  EXPECT_EQ(r.exit_code, standin::kClockAnswer + (imported ? 1u : 0u)) << r.output;
}

INSTANTIATE_TEST_SUITE_P(Images, ClockBundle, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "imported" : "not_imported"; });

}  // namespace
