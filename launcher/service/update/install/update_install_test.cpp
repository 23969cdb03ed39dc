// Download, install and undo of releases from a local release folder.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <thread>

#include "launcher/service/update/release_source.h"
#include "launcher/service/update/self_update.h"
#include "launcher/service/update/install/test_support/release_fixture.h"
#include "launcher/service/update/install/update_journal.h"
#include "launcher/service/update/install/update_recovery.h"
#include "launcher/service/update/update_state.h"
#include "launcher/shell/folders/undone_cleanup.h"
#include "launcher/shell/test_support/scoped_env.h"
#include "tests/support/run_program.h"

namespace {
using updatetest::ReadFiles;
using updatetest::WriteFiles;
using updatetest::WriteRelease;
using Files = std::map<std::string, std::string>;

// After 60 seconds it returns even if the state is still busy, so a stuck worker shows as a failed
// state check and not as a hanging test.
void WaitWhile(UpdateState busy) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (CurrentUpdateState() == busy && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// Checks the release folder and downloads what it offers.
UpdateState CheckAndDownload(const std::filesystem::path& install, const std::filesystem::path& release) {
  // The variable stays set until this function returns, so the check and the download both read
  // the release folder.
  ScopedEnv dir(L"LAUNCHER_UPDATE_DIR", release.wstring());
  SetReleaseSourceForTests("https://127.0.0.1:1/nowhere", updatetest::TestReleaseKey());
  StartUpdateCheck(install);
  WaitWhile(UpdateState::Checking);
  // A check that offers nothing ends here, and its state goes to the caller's assertion.
  if (CurrentUpdateState() != UpdateState::Available) return CurrentUpdateState();
  StartUpdateDownload();
  WaitWhile(UpdateState::Downloading);
  return CurrentUpdateState();
}

// same.bin is equal in both sets, so it must be neither staged nor backed up. The old and new
// game.dll are both 8 bytes long, so only the digest tells them apart.
const Files kOld = {{"launcher.exe", "old launcher"}, {"game.dll", "old game"}, {"same.bin", "unchanged"},
                    {"version.txt", "0.7.7\n"}};
// There is no version.txt here: the install writes that file itself.
const Files kNew = {{"launcher.exe", "new launcher!"}, {"game.dll", "new game"}, {"same.bin", "unchanged"},
                    {"added.dat", "a file the release adds"}};

TEST(UpdateInstall, DownloadInstallAndUndo) {
  testkit::TempFolder install, release;
  WriteFiles(install.path(), kOld);
  WriteRelease(release.path(), "0.8.0", kNew);

  ASSERT_EQ(CheckAndDownload(install.path(), release.path()), UpdateState::Ready) << UpdateMessage();
  EXPECT_EQ(UpdateMessage(), "Version 0.8.0 is downloaded. Restart to finish.");
  // All 23 + 8 + 13 = 44 bytes are done, and 44/44 is exactly 1.
  EXPECT_EQ(UpdateProgress(), 1.0f);
  // Just the three files that differ are staged.
  const Files staged = ReadFiles(install.path() / L"update" / L"0.8.0");
  EXPECT_EQ(staged, (Files{{"launcher.exe", "new launcher!"}, {"game.dll", "new game"},
                           {"added.dat", "a file the release adds"}}));

  std::string error;
  ASSERT_TRUE(InstallUpdate(&error)) << error;
  EXPECT_EQ(CurrentUpdateState(), UpdateState::Current);
  EXPECT_EQ(UpdateMessage(), "Updated to version 0.8.0.");
  Files installed = kNew;
  installed["version.txt"] = "0.8.0\n";
  EXPECT_EQ(ReadFiles(install.path()), installed);
  // The backup holds what was replaced, plus the version it belongs to. added.dat had no earlier
  // copy, and same.bin was never moved.
  EXPECT_EQ(ReadFiles(install.path() / L"backup" / L"0.7.7"),
            (Files{{"launcher.exe", "old launcher"}, {"game.dll", "old game"}, {"version.txt", "0.7.7\n"}}));
  EXPECT_FALSE(std::filesystem::exists(install.path() / L"update"));
  EXPECT_TRUE(HasBackup(install.path()));
  // The state is Current after the install, so a second one is refused before it touches a file.
  EXPECT_FALSE(InstallUpdate(&error));
  EXPECT_EQ(error, "Nothing to install.");

  ASSERT_TRUE(UndoUpdate(install.path(), &error)) << error;
  EXPECT_EQ(UpdateMessage(), "Updated to version 0.8.0.");  // the undo leaves the state alone
  EXPECT_EQ(RemoveUndoneFiles(install.path()), 2);
  // added.dat remains after the undo: the backup has no earlier copy to put in its place.
  Files undone = kOld;
  undone["added.dat"] = "a file the release adds";
  EXPECT_EQ(ReadFiles(install.path()), undone);
  // The undo uses up the backup, so a second undo finds none.
  EXPECT_FALSE(HasBackup(install.path()));
  EXPECT_FALSE(UndoUpdate(install.path(), &error));
  EXPECT_EQ(error, "There is no earlier version kept.");
}

// With every digest equal the total is 0 bytes, yet the download must still end Ready at full
// progress. The install then has an empty journal and changes only version.txt and its backup.
TEST(UpdateInstall, ReleaseThatMatchesEverything) {
  testkit::TempFolder install, release;
  WriteFiles(install.path(), kOld);
  Files same = kOld;
  same.erase("version.txt");
  WriteRelease(release.path(), "0.8.0", same);
  ASSERT_EQ(CheckAndDownload(install.path(), release.path()), UpdateState::Ready);
  EXPECT_EQ(UpdateProgress(), 1.0f);
  EXPECT_TRUE(ReadFiles(install.path() / L"update" / L"0.8.0").empty());
  std::string error;
  ASSERT_TRUE(InstallUpdate(&error)) << error;
  Files after = kOld;
  after["version.txt"] = "0.8.0\n";
  EXPECT_EQ(ReadFiles(install.path()), after);
  EXPECT_EQ(ReadFiles(install.path() / L"backup" / L"0.7.7"), (Files{{"version.txt", "0.7.7\n"}}));
}

TEST(UpdateInstall, DownloadFailures) {
  testkit::TempFolder install, release;
  WriteFiles(install.path(), kOld);
  WriteRelease(release.path(), "0.8.0", kNew);
  // Right size, other bytes.
  testkit::WriteWholeFile(release.path() / L"game.dll", "NEW GAME");
  // The manifest and its signature are untouched, so the check still offers the release. "NEW
  // GAME" has the 8 bytes the manifest gives, so the size can't reveal the change.
  EXPECT_EQ(CheckAndDownload(install.path(), release.path()), UpdateState::Failed);
  EXPECT_EQ(UpdateMessage(), "Downloading game.dll failed (it didn't match the release).");
  // The refused copy must be gone from staging, and the installed one untouched.
  EXPECT_FALSE(std::filesystem::exists(install.path() / L"update" / L"0.8.0" / L"game.dll"));
  EXPECT_EQ(testkit::ReadWholeFile(install.path() / L"game.dll"), "old game");
  // Too long: stopped one byte past the size, then refused the same way.
  testkit::WriteWholeFile(release.path() / L"game.dll", std::string(1 << 20, 'g'));
  // 1 << 20 is 1048576 bytes against the manifest's 8.
  EXPECT_EQ(CheckAndDownload(install.path(), release.path()), UpdateState::Failed);
  EXPECT_EQ(UpdateMessage(), "Downloading game.dll failed (it didn't match the release).");
  // Missing.
  std::filesystem::remove(release.path() / L"game.dll");
  // A missing file gives a result other than 200, hence the message without the mismatch part.
  EXPECT_EQ(CheckAndDownload(install.path(), release.path()), UpdateState::Failed);
  EXPECT_EQ(UpdateMessage(), "Downloading game.dll failed.");
  // The host refuses: the check came from the folder, the download goes to the host.
  {
    // This scope ends after the check and before the download, so the two use different sources.
    ScopedEnv dir(L"LAUNCHER_UPDATE_DIR", release.path().wstring());
    SetReleaseSourceForTests("https://127.0.0.1:1/nowhere", updatetest::TestReleaseKey());
    StartUpdateCheck(install.path());
    WaitWhile(UpdateState::Checking);
  }
  ASSERT_EQ(CurrentUpdateState(), UpdateState::Available);
  StartUpdateDownload();
  WaitWhile(UpdateState::Downloading);
  EXPECT_EQ(UpdateMessage(), "Downloading game.dll failed.");  // added.dat is staged already
  // Staged earlier and matching: counted as done without a fetch.
  const std::filesystem::path staging = install.path() / L"update" / L"0.8.0";
  testkit::WriteWholeFile(staging / L"game.dll", "new game");
  // game.dll is still missing from the release folder, so Ready can only come from the staged
  // copy. launcher.exe is fetched as usual.
  EXPECT_EQ(CheckAndDownload(install.path(), release.path()), UpdateState::Ready) << UpdateMessage();
}

TEST(UpdateInstall, StaleStagedCopyIsNotInstalled) {
  testkit::TempFolder install, release;
  WriteFiles(install.path(), kOld);
  WriteRelease(release.path(), "0.8.0", kNew);
  ASSERT_EQ(CheckAndDownload(install.path(), release.path()), UpdateState::Ready);
  // Left from another manifest of the same version.
  testkit::WriteWholeFile(install.path() / L"update" / L"0.8.0" / L"game.dll", "another build");
  std::string error;
  // All staged copies are checked before the journal is written, so the refusal comes before the
  // first move, although added.dat had already passed.
  EXPECT_FALSE(InstallUpdate(&error));
  EXPECT_EQ(error, "Couldn't put the new game.dll in place: it didn't match the release");
  // Still Ready, so the caller may try the install again.
  EXPECT_EQ(CurrentUpdateState(), UpdateState::Ready);
  EXPECT_EQ(ReadFiles(install.path()), kOld);
}

TEST(UpdateInstall, HeldFilesRollBackAndCanBeRetried) {
  testkit::TempFolder install, release;
  WriteFiles(install.path(), kOld);
  WriteRelease(release.path(), "0.8.0", kNew);  // order: added.dat, game.dll, launcher.exe, same.bin
  ASSERT_EQ(CheckAndDownload(install.path(), release.path()), UpdateState::Ready);
  // launcher.exe is the third file to move, so added.dat and game.dll are already in place when it
  // fails. The roll back then covers a file with no earlier copy and one with a backup. In the
  // second case launcher.exe itself has already gone to the backup and must come back as well.
  struct Case {
    std::filesystem::path held;
    std::string message_start;
  } cases[] = {
      {install.path() / L"launcher.exe", "Couldn't move launcher.exe aside: "},
      {install.path() / L"update" / L"0.8.0" / L"launcher.exe", "Couldn't put the new launcher.exe in place: "},
  };
  for (const Case& c : cases) {
    // Sharing allows reading and writing but not deletion. The digest checks can still read the
    // file, while moving it fails.
    HANDLE holder = CreateFileW(c.held.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    std::string error;
    EXPECT_FALSE(InstallUpdate(&error));
    CloseHandle(holder);
    // rfind from position 0 finds the text only at the very start, so this is a prefix test.
    EXPECT_EQ(error.rfind(c.message_start, 0), 0u) << error;
    EXPECT_GT(error.size(), c.message_start.size()) << "the system's reason follows";
    EXPECT_EQ(error.find('\n'), std::string::npos);
    EXPECT_EQ(CurrentUpdateState(), UpdateState::Ready);
    EXPECT_EQ(ReadFiles(install.path()), kOld);
    // The roll back returns all three new copies to staging, which is what lets the next install
    // run without another download.
    EXPECT_EQ(ReadFiles(install.path() / L"update" / L"0.8.0").size(), 3u);
  }
  std::string error;
  // With both handles closed, the same staged files install without a new check.
  EXPECT_TRUE(InstallUpdate(&error)) << error;
  EXPECT_EQ(testkit::ReadWholeFile(install.path() / L"launcher.exe"), "new launcher!");
}

// X is replaced by Y and Y by Z, then two undos walk back in the opposite order. The second check
// reads 1.1.0 from the version.txt written by the first install, so each install gets its own
// backup folder.
TEST(UpdateInstall, TwoInstallsAndTwoUndos) {
  testkit::TempFolder install, release_y, release_z;
  WriteFiles(install.path(), {{"launcher.exe", "X"}, {"version.txt", "1.0.0\n"}});
  WriteRelease(release_y.path(), "1.1.0", {{"launcher.exe", "Y"}});
  WriteRelease(release_z.path(), "1.2.0", {{"launcher.exe", "Z"}});
  std::string error;
  ASSERT_EQ(CheckAndDownload(install.path(), release_y.path()), UpdateState::Ready);
  ASSERT_TRUE(InstallUpdate(&error)) << error;
  Sleep(50);  // the backups' write times tell them apart
  ASSERT_EQ(CheckAndDownload(install.path(), release_z.path()), UpdateState::Ready);
  ASSERT_TRUE(InstallUpdate(&error)) << error;
  EXPECT_TRUE(std::filesystem::is_directory(install.path() / L"backup" / L"1.0.0"));
  EXPECT_TRUE(std::filesystem::is_directory(install.path() / L"backup" / L"1.1.0"));
  // The newest backup, 1.1.0 with Y, goes first; once it is used up the next undo takes 1.0.0 with
  // X.
  ASSERT_TRUE(UndoUpdate(install.path(), &error)) << error;
  EXPECT_EQ(testkit::ReadWholeFile(install.path() / L"launcher.exe"), "Y");
  EXPECT_EQ(testkit::ReadWholeFile(install.path() / L"version.txt"), "1.1.0\n");
  ASSERT_TRUE(UndoUpdate(install.path(), &error)) << error;
  EXPECT_EQ(testkit::ReadWholeFile(install.path() / L"launcher.exe"), "X");
  EXPECT_EQ(testkit::ReadWholeFile(install.path() / L"version.txt"), "1.0.0\n");
}

TEST(UpdateRecovery, StaleJournalMovesNothing) {
  testkit::TempFolder install;
  // Setup ran again after a cut-off install: the copies carry other bytes.
  WriteFiles(install.path(), {{"launcher.exe", "reinstalled"}, {"version.txt", "0.7.7\n"}});
  WriteFiles(install.path() / L"backup" / L"0.7.7", {{"launcher.exe", "something else"}});
  // The journal names the digests of "old" and "new", and neither the installed copy nor the
  // backup has either one. Moving a file on the word of this journal would overwrite the
  // reinstalled launcher.
  const UpdateJournal journal{"install", "0.7.7", "0.8.0", "0.7.7",
                              {{"launcher.exe", updatetest::Sha256Text("old"), updatetest::Sha256Text("new")}}};
  WriteFiles(install.path() / L"update", {{"~journal.txt", FormatUpdateJournal(journal)}});
  EXPECT_FALSE(RecoverInterruptedUpdate(install.path()));
  EXPECT_EQ(ReadFiles(install.path()), (Files{{"launcher.exe", "reinstalled"}, {"version.txt", "0.7.7\n"}}));
  EXPECT_EQ(ReadFiles(install.path() / L"backup" / L"0.7.7"), (Files{{"launcher.exe", "something else"}}));
  // The stale journal is dropped, so it isn't looked at again on the next start.
  EXPECT_TRUE(ReadFiles(install.path() / L"update").empty());

  // A journal cut off while it was written: nothing had moved yet.
  WriteFiles(install.path() / L"update", {{"~journal.txt.new", "operation install\nfr"}});
  // Only the side name exists, so the journal was never moved into place. An install moves release
  // files only after that, so there is nothing to put back.
  EXPECT_FALSE(RecoverInterruptedUpdate(install.path()));
  EXPECT_TRUE(ReadFiles(install.path() / L"update").empty());
  EXPECT_EQ(testkit::ReadWholeFile(install.path() / L"launcher.exe"), "reinstalled");
}

TEST(UpdateUndo, BackupFolderRules) {
  testkit::TempFolder install;
  std::filesystem::create_directories(install.path() / L"backup");
  testkit::WriteWholeFile(install.path() / L"backup" / L"loose.exe", "x");
  // A loose file directly in backup doesn't count: a kept version is a folder.
  EXPECT_FALSE(HasBackup(install.path()));
  std::string error;
  EXPECT_FALSE(UndoUpdate(install.path(), &error));
  EXPECT_EQ(error, "There is no earlier version kept.");

  // A kept folder without version.txt still puts its files back.
  WriteFiles(install.path(), {{"a.exe", "new"}, {"version.txt", "2.0\n"}});
  WriteFiles(install.path() / L"backup" / L"1.0", {{"a.exe", "old"}});
  EXPECT_TRUE(HasBackup(install.path()));
  ASSERT_TRUE(UndoUpdate(install.path(), &error)) << error;
  EXPECT_EQ(testkit::ReadWholeFile(install.path() / L"a.exe"), "old");
  // The backup had no version.txt to restore, so the installed one keeps its text.
  EXPECT_EQ(testkit::ReadWholeFile(install.path() / L"version.txt"), "2.0\n");
  // The emptied backup folder is removed too, or it would still be offered for undo.
  EXPECT_FALSE(std::filesystem::exists(install.path() / L"backup" / L"1.0"));
}

// One file that can't be put back must leave the whole install at the new version, never old and
// new files side by side.
TEST(UpdateUndo, FailedPutBackLeavesNoMix) {
  testkit::TempFolder install;
  WriteFiles(install.path(), {{"a.exe", "new a"}, {"b.dll", "new b"}, {"c.dat", "new c"}, {"version.txt", "2.0\n"}});
  WriteFiles(install.path() / L"backup" / L"1.0",
             {{"a.exe", "old a"}, {"b.dll", "old b"}, {"c.dat", "old c"}, {"version.txt", "1.0\n"}});
  // The kept copy of the third file is held: it can't move.
  HANDLE holder = CreateFileW((install.path() / L"backup" / L"1.0" / L"c.dat").c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  std::string error;
  EXPECT_FALSE(UndoUpdate(install.path(), &error));
  CloseHandle(holder);
  EXPECT_EQ(error.rfind("Couldn't put back c.dat: ", 0), 0u) << error;
  EXPECT_EQ(ReadFiles(install.path()),
            (Files{{"a.exe", "new a"}, {"b.dll", "new b"}, {"c.dat", "new c"}, {"version.txt", "2.0\n"}}));
  // All four kept files are still in the backup, so the failed attempt used up nothing.
  EXPECT_EQ(ReadFiles(install.path() / L"backup" / L"1.0").size(), 4u);
  // No journal remains, so the next start has no interrupted undo to finish.
  EXPECT_FALSE(std::filesystem::exists(install.path() / L"update" / L"~journal.txt"));
  // The same call succeeds once the handle is closed, which shows that the failed attempt can be
  // repeated.
  ASSERT_TRUE(UndoUpdate(install.path(), &error)) << error;
  EXPECT_EQ(testkit::ReadWholeFile(install.path() / L"c.dat"), "old c");
}

}  // namespace
