// An install and an undo killed at every step: the start-up recovery leaves
// every file of the install folder as it was, and a full run afterwards ends
// as one without the kill.
#include <gtest/gtest.h>

#include "launcher/service/update/install/test_support/release_fixture.h"
#include "tests/support/run_program.h"

namespace {
using Files = std::map<std::string, std::string>;

const Files kOld = {{"launcher.exe", "old launcher"}, {"game.dll", "old game"}, {"data.pak", "old data"},
                    {"version.txt", "0.7.7\n"}};
// Holds no version.txt: the install writes that file itself, and Installed() adds it to the
// expected result.
const Files kNew = {{"launcher.exe", "new launcher!"}, {"game.dll", "new game"}, {"data.pak", "new data"}};

// Runs the driver as a process of its own, since the kill ends the whole process. With kill_step 0
// the argument is left out; the driver's step count starts at 1 and so never equals its default of
// 0.
testkit::ProgramResult Drive(const std::wstring& mode, const std::filesystem::path& folder,
                             const std::filesystem::path& release, int kill_step) {
  testkit::ProgramOptions options;
  options.args = {mode, folder.wstring()};
  if (kill_step > 0) options.args.push_back(std::to_wstring(kill_step));
  // With this set, the release files are read from the folder and not fetched from a host.
  options.set_env[L"LAUNCHER_UPDATE_DIR"] = release.wstring();
  const std::string key = updatetest::TestReleaseKey();
  options.set_env[L"GV_TEST_RELEASE_KEY"] = std::wstring(key.begin(), key.end());
  return testkit::RunProgram(testkit::TestProgramFolder() / L"update_driver.exe", options);
}

Files Installed() {
  Files files = kNew;
  files["version.txt"] = "0.8.0\n";
  return files;
}

// Each round starts from a fresh old install and kills one step later than the round before. The
// loop ends at the first k that the install no longer reaches, so every step before it has been a
// kill point once.
TEST(UpdateKill, InstallKilledAtEveryStep) {
  testkit::TempFolder release;
  updatetest::WriteRelease(release.path(), "0.8.0", kNew);
  int k = 1;
  int restarts = 0;
  for (;; ++k) {
    ASSERT_LT(k, 40) << "the install never ended";
    testkit::TempFolder install;
    updatetest::WriteFiles(install.path(), kOld);
    const testkit::ProgramResult killed = Drive(L"install", install.path(), release.path(), k);
    ASSERT_TRUE(killed.started);
    if (killed.exit_code == 0) {
      EXPECT_EQ(updatetest::ReadFiles(install.path()), Installed()) << killed.output;
      break;
    }
    // 99 is the code the driver gives itself at the kill. Its own failures return 1 or 2 and must
    // not pass for a kill.
    ASSERT_EQ(killed.exit_code, 99u) << k << ": " << killed.output;
    const testkit::ProgramResult recovered = Drive(L"recover", install.path(), release.path(), 0);
    EXPECT_EQ(recovered.exit_code, 0u);
    // Counted over all rounds, because a kill before launcher.exe was moved leaves nothing of it
    // to put back.
    if (recovered.output.find("launcher moved: 1") != std::string::npos) ++restarts;
    // Killed after the commit point (the journal removed) the install stands;
    // before it, everything is as it was.
    const Files found = updatetest::ReadFiles(install.path());
    if (found == Installed()) {
      EXPECT_FALSE(std::filesystem::exists(install.path() / L"update" / L"~journal.txt"));
      continue;
    }
    EXPECT_EQ(found, kOld) << "step " << k;
    const testkit::ProgramResult again = Drive(L"install", install.path(), release.path(), 0);
    EXPECT_NE(again.output.find("Updated to version 0.8.0."), std::string::npos) << "step " << k << again.output;
    EXPECT_EQ(updatetest::ReadFiles(install.path()), Installed()) << "step " << k;
    // The three earlier files and their version.txt.
    EXPECT_EQ(updatetest::ReadFiles(install.path() / L"backup" / L"0.7.7").size(), 4u) << "step " << k;
  }
  // k ends one past the last step: 1 journal, 3 * 2 moves and 2 version files make 9 steps, so the
  // first run without a kill is at 10.
  EXPECT_GE(k, 10) << "a journal, three files moved twice, two version files";
  EXPECT_GT(restarts, 0) << "putting launcher.exe back asks for a restart";
}

TEST(UpdateKill, UndoKilledAtEveryStep) {
  testkit::TempFolder release;
  updatetest::WriteRelease(release.path(), "0.8.0", kNew);
  int k = 1;
  for (;; ++k) {
    ASSERT_LT(k, 40) << "the undo never ended";
    testkit::TempFolder install;
    updatetest::WriteFiles(install.path(), kOld);
    // Each round needs a complete install first, as a finished undo removes the backup folder it
    // used.
    ASSERT_EQ(Drive(L"install", install.path(), release.path(), 0).exit_code, 0u);
    const testkit::ProgramResult killed = Drive(L"undo", install.path(), release.path(), k);
    if (killed.exit_code == 0) {
      // Only single files are compared here, since the ".undone" copies of a finished undo may
      // still lie in the folder.
      Files files = updatetest::ReadFiles(install.path());
      EXPECT_EQ(files["launcher.exe"], "old launcher");
      EXPECT_EQ(files["version.txt"], "0.7.7\n");
      break;
    }
    ASSERT_EQ(killed.exit_code, 99u) << k << ": " << killed.output;
    ASSERT_EQ(Drive(L"recover", install.path(), release.path(), 0).exit_code, 0u);
    Files files = updatetest::ReadFiles(install.path());
    // The ".undone" copies the start-up removes don't count.
    for (auto it = files.begin(); it != files.end();) {
      // The suffix has 7 characters; the size test keeps the subtraction from wrapping on shorter
      // names. erase returns the next entry, so the iterator stays valid without a step of its
      // own.
      it = it->first.size() > 7 && it->first.substr(it->first.size() - 7) == ".undone" ? files.erase(it) : ++it;
    }
    if (files["launcher.exe"] == "old launcher") {  // killed after the commit point: the undo stands
      EXPECT_EQ(files, kOld) << "step " << k;
      continue;
    }
    EXPECT_EQ(files, Installed()) << "step " << k;
    // This can only succeed if the recovery also moved the restored copies back into the backup
    // folder.
    const testkit::ProgramResult again = Drive(L"undo", install.path(), release.path(), 0);
    EXPECT_EQ(again.exit_code, 0u) << again.output;
    files = updatetest::ReadFiles(install.path());
    EXPECT_EQ(files["launcher.exe"], "old launcher") << "step " << k;
    EXPECT_EQ(files["data.pak"], "old data") << "step " << k;
    EXPECT_EQ(files["version.txt"], "0.7.7\n") << "step " << k;
  }
  // Ending at 8 or later means that at least seven steps were each killed once.
  EXPECT_GE(k, 8);
}

}  // namespace
