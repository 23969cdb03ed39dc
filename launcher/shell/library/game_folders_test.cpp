#include "launcher/shell/library/game_folders.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "runtime/log/text_convert.h"
#include "tests/support/run_program.h"

namespace {

namespace fs = std::filesystem;

const char kChooseIso[] = "Choose it, or use \"ISOs GO HERE\"";
const char kNotOut[] = "Files ready. The game isn't out yet.";

// A launcher two levels below a tree: tree\x\base holds launcher.exe.
class GameFolderSearch : public ::testing::Test {
 protected:
  void SetUp() override {
    tree_ = temp_.path() / L"tree";
    parent_ = tree_ / L"x";
    base_ = parent_ / L"base";
    fs::create_directories(base_);
  }
  void MakeDir(const fs::path& p) { fs::create_directories(p); }
  void MakeFile(const fs::path& p) {
    fs::create_directories(p.parent_path());
    testkit::WriteWholeFile(p, "x");
  }
  // The entry starts with stale text in its status and host path, so a RefreshGame that left
  // either alone would fail the comparisons. Index 0 is the vosk12 game, 1 the dravik12 game.
  GameEntry Refresh(int index) {
    GameEntry e = MakeGameEntries()[index];
    e.status = "stale";
    e.exe_path = L"stale";
    RefreshGame(e, base_);
    return e;
  }
  testkit::TempFolder temp_;
  fs::path tree_, parent_, base_;
};

TEST_F(GameFolderSearch, InstalledLayoutIsReady) {
  MakeDir(base_ / L"vosk12" / L"game");
  MakeFile(base_ / L"vosk12" / L"vosk12.exe");
  testkit::WriteWholeFile(base_ / L"version.txt", "0.7.7\n");
  const GameEntry e = Refresh(0);
  EXPECT_EQ(e.exe_path, base_ / L"vosk12" / L"vosk12.exe");
  EXPECT_EQ(e.game_folder, base_ / L"vosk12");
  EXPECT_EQ(e.status, "Ready");
  EXPECT_FALSE(e.not_ready);
  EXPECT_FALSE(e.needs_iso);
  EXPECT_FALSE(e.needs_build);
}

// The host may sit in an out folder, but game_folder stays the candidate itself, which is where
// the game folder lies.
TEST_F(GameFolderSearch, HostInOutFolderOfTheParentsCandidate) {
  MakeDir(parent_ / L"dravik12" / L"game");
  MakeFile(parent_ / L"dravik12" / L"out" / L"dravik12.exe");
  const GameEntry e = Refresh(1);
  EXPECT_EQ(e.exe_path, parent_ / L"dravik12" / L"out" / L"dravik12.exe");
  EXPECT_EQ(e.game_folder, parent_ / L"dravik12");
  EXPECT_EQ(e.status, "Ready");
}

// The copy in base has a host but no game folder, so the complete one in the parent wins.
TEST_F(GameFolderSearch, CandidateWithoutGameFolderIsSkipped) {
  MakeFile(base_ / L"vosk12" / L"vosk12.exe");
  MakeDir(parent_ / L"vosk12" / L"game");
  MakeFile(parent_ / L"vosk12" / L"vosk12.exe");
  const GameEntry e = Refresh(0);
  EXPECT_EQ(e.exe_path, parent_ / L"vosk12" / L"vosk12.exe");
}

// No version.txt is written here, which is what makes this launcher a development copy.
TEST_F(GameFolderSearch, DevelopmentTreeTwoLevelsUpServesADevelopmentCopy) {
  MakeDir(tree_ / L"VOSK12Recomp" / L"game");
  MakeFile(tree_ / L"VOSK12Recomp" / L"vosk12.exe");
  const GameEntry e = Refresh(0);
  EXPECT_EQ(e.exe_path, tree_ / L"VOSK12Recomp" / L"vosk12.exe");
  EXPECT_EQ(e.game_folder, tree_ / L"VOSK12Recomp");
  EXPECT_EQ(e.status, "Ready");
}

// An installed launcher (it has version.txt) never runs a program from two
// folders above its install folder.
TEST_F(GameFolderSearch, InstalledCopyIgnoresTheTreeTwoLevelsUp) {
  // This file marks the copy as installed. The complete game made below then counts for nothing,
  // and the entry still asks for its disc.
  testkit::WriteWholeFile(base_ / L"version.txt", "0.7.7\n");
  MakeDir(tree_ / L"Dravik12Recomp" / L"game");
  MakeFile(tree_ / L"Dravik12Recomp" / L"dravik12.exe");
  const GameEntry e = Refresh(1);
  EXPECT_TRUE(e.exe_path.empty());
  EXPECT_TRUE(e.needs_iso);
  EXPECT_EQ(e.status, kChooseIso);
}

TEST_F(GameFolderSearch, GameAWithoutCandidateUsesTheHostBesideTheLauncher) {
  GameEntry e = Refresh(0);
  EXPECT_EQ(e.exe_path, base_ / L"vosk12.exe");
  EXPECT_TRUE(e.game_folder.empty());
  EXPECT_TRUE(e.needs_iso);
  EXPECT_TRUE(e.not_ready);
  EXPECT_EQ(e.status, kChooseIso);

  MakeDir(base_ / L"vosk12" / L"game");
  e = Refresh(0);
  EXPECT_EQ(e.game_folder, base_ / L"vosk12");
  EXPECT_FALSE(e.needs_iso);
  EXPECT_TRUE(e.not_ready);
  EXPECT_EQ(e.status, kNotOut);

  MakeDir(parent_ / L"game");
  EXPECT_EQ(Refresh(0).game_folder, parent_);
  MakeDir(base_ / L"game");
  MakeFile(base_ / L"vosk12.exe");
  e = Refresh(0);
  EXPECT_EQ(e.game_folder, base_);
  EXPECT_EQ(e.status, "Ready");
}

// Unlike the other game, this one has an empty host path while there is no program at all.
TEST_F(GameFolderSearch, GameBWithNothingNeedsItsDisc) {
  GameEntry e = Refresh(1);
  EXPECT_TRUE(e.exe_path.empty());
  EXPECT_TRUE(e.needs_iso);
  EXPECT_EQ(e.status, kChooseIso);
  MakeFile(base_ / L"dravik12.exe");
  MakeDir(base_ / L"dravik12" / L"game");
  e = Refresh(1);
  EXPECT_EQ(e.exe_path, base_ / L"dravik12.exe");
  EXPECT_EQ(e.game_folder, base_ / L"dravik12");
  EXPECT_EQ(e.status, "Ready");
}

struct Started {
  std::string record;
  DWORD exit_code = 0;
};

Started RunStandIn(const fs::path& program, const fs::path& folder) {
  void* process = nullptr;
  std::string error = "untouched";
  Started out;
  if (!StartProcess(&process, program, folder, &error)) {
    ADD_FAILURE() << error;
    return out;
  }
  EXPECT_EQ(error, "untouched");
  // The wait comes first: until the process has ended, its exit code isn't final and the record
  // may be incomplete.
  EXPECT_EQ(WaitForSingleObject(process, 60000), WAIT_OBJECT_0);
  GetExitCodeProcess(process, &out.exit_code);
  CloseHandle(process);
  out.record = testkit::ReadWholeFile(folder / L"standin_record.txt");
  return out;
}

TEST(StartProcess, QuotedPathIsTheWholeCommandLine) {
  testkit::TempFolder temp;
  const fs::path folder = temp.path() / L"game folder";
  fs::create_directories(folder);
  const fs::path program = temp.path() / L"with blanks" / L"vosk12.exe";
  fs::create_directories(program.parent_path());
  fs::copy_file(testkit::TestProgramFolder() / L"launcher_standin_host.exe", program);
  SetEnvironmentVariableW(L"GV_STANDIN_EXIT", L"2A");
  const Started s = RunStandIn(program, folder);
  SetEnvironmentVariableW(L"GV_STANDIN_EXIT", nullptr);
  EXPECT_EQ(s.exit_code, 0x2Au);
  const std::vector<std::string> lines = testkit::SplitLines(s.record);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "command line: \"" + WideToUtf8(program.wstring()) + "\"");
  EXPECT_EQ(lines[1], "working folder: " + WideToUtf8(folder.wstring()));
  EXPECT_EQ(lines[2], "parent: " + std::to_string(GetCurrentProcessId()) + " launcher_shell_library_tests.exe");
}

// The launcher's handles stay its own: an inheritable event of the test
// isn't there for the game to signal.
TEST(StartProcess, InheritsNoHandles) {
  testkit::TempFolder temp;
  // TRUE makes the handle inheritable, so it is up to StartProcess to keep it from the child.
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  HANDLE event = CreateEventW(&sa, TRUE, FALSE, nullptr);
  ASSERT_NE(event, nullptr);
  const std::wstring value = std::to_wstring(reinterpret_cast<uintptr_t>(event));
  SetEnvironmentVariableW(L"GV_STANDIN_SIGNAL", value.c_str());
  const Started s = RunStandIn(testkit::TestProgramFolder() / L"launcher_standin_host.exe", temp.path());
  SetEnvironmentVariableW(L"GV_STANDIN_SIGNAL", nullptr);
  EXPECT_FALSE(s.record.empty());
  EXPECT_EQ(WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  CloseHandle(event);
}

TEST(StartProcess, FailuresGiveTheSystemErrorNumber) {
  testkit::TempFolder temp;
  void* process = nullptr;
  std::string error;
  EXPECT_FALSE(StartProcess(&process, temp.path() / L"missing.exe", temp.path(), &error));
  EXPECT_EQ(error, "Windows couldn't start it (error 2).");
  EXPECT_EQ(process, nullptr);
  EXPECT_FALSE(StartProcess(&process, testkit::TestProgramFolder() / L"launcher_standin_host.exe",
                            temp.path() / L"no such folder", &error));
  EXPECT_EQ(error, "Windows couldn't start it (error 267).");
  EXPECT_EQ(process, nullptr);
}

}  // namespace
