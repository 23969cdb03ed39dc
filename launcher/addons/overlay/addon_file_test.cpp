// Plain addition files: into the addons folder or its off folder, and the
// old file kept when the move fails.
#include "launcher/addons/overlay/addon_file.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "launcher/addons/addons.h"
#include "launcher/addons/archive/test_support/failure_text.h"
#include "launcher/addons/overlay/addition_overlay.h"
#include "launcher/addons/overlay/archive_file.h"
#include "launcher/shell/test_support/scoped_env.h"
#include "tests/support/bgfa_writer.h"
#include "tests/support/run_program.h"

namespace {

namespace fs = std::filesystem;
using testkit::FailureText;
using testkit::ReadWholeFile;
using testkit::WriteWholeFile;

// Each test gets its own game folder under temp_, which is set but not created, so the writer has
// to make the addons folder itself. LAUNCHER_ADDONS is held without a value because it would
// otherwise choose the folder, as FullDrive uses it to do, and dir() would look in the wrong
// place.
class AddonFile : public ::testing::Test {
 protected:
  void SetUp() override { addons::SetGameDir(temp_.path() / "game"); }
  void TearDown() override { addons::SetGameDir({}); }
  fs::path dir() const { return temp_.path() / "game" / "userdata" / "addons"; }

  testkit::TempFolder temp_;
  ScopedEnv no_override_{L"LAUNCHER_ADDONS", std::nullopt};
};

TEST_F(AddonFile, WritesIntoTheAddonsFolderItMakes) {
  // The length is given because a plain literal would end at the first zero byte: 4 bytes instead
  // of 8.
  const std::string bytes("LG12\0\0\0\0", 8);
  EXPECT_EQ(FailureText([&] { addons::WriteAddonFile("logos12.bin", bytes); }), "");
  EXPECT_EQ(ReadWholeFile(dir() / "logos12.bin"), bytes);
  // The second write meets an existing file and is shorter, 5 bytes over 8, so a leftover tail of
  // the old content would show.
  EXPECT_EQ(FailureText([&] { addons::WriteAddonFile("logos12.bin", "again"); }), "");
  EXPECT_EQ(ReadWholeFile(dir() / "logos12.bin"), "again");
  EXPECT_FALSE(fs::exists(dir() / "logos12.bin.tmp"));
  EXPECT_FALSE(fs::exists(dir() / "off"));
}

TEST_F(AddonFile, ASwitchedOffAdditionStaysOff) {
  WriteWholeFile(dir() / "off" / "logos12.bin", "old");
  addons::WriteAddonFile("logos12.bin", "new");
  EXPECT_EQ(ReadWholeFile(dir() / "off" / "logos12.bin"), "new");
  // A copy here would switch the addition on again, so the write must land in off alone.
  EXPECT_FALSE(fs::exists(dir() / "logos12.bin"));
  EXPECT_FALSE(fs::exists(dir() / "off" / "logos12.bin.tmp"));
}

TEST_F(AddonFile, ATargetHeldOpenKeepsTheOldFile) {
  WriteWholeFile(dir() / "stadiums.txt", "old");
  // The share mode leaves out FILE_SHARE_DELETE, so while this handle is open the file can be read
  // but not replaced. The side file is still written in full and the move is the step that fails.
  HANDLE held = CreateFileW((dir() / "stadiums.txt").c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  const std::string failure = FailureText([&] { addons::WriteAddonFile("stadiums.txt", "new"); });
  CloseHandle(held);
  EXPECT_EQ(failure, "an addition couldn't be put in place");
  EXPECT_EQ(ReadWholeFile(dir() / "stadiums.txt"), "old");
  EXPECT_FALSE(fs::exists(dir() / "stadiums.txt.tmp"));
}

TEST_F(AddonFile, OnlyPlainNamesInAnAddonsFolder) {
  // The first three names are caught by the explicit comparisons, the others because filename()
  // drops their folder or drive part. Both slash directions separate folders on Windows.
  for (const char* name : {"", ".", "..", "..\\escape.txt", "../escape.txt", "sub\\x.txt", "C:\\x.txt"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(FailureText([&] { addons::WriteAddonFile(name, "x"); }), "an addition has no plain file name");
  }
  EXPECT_FALSE(fs::exists(temp_.path() / "game" / "userdata" / "escape.txt"));
  // The name has to be a good one here, since the name check runs before the folder lookup and
  // would hide its failure.
  addons::SetGameDir({});
  EXPECT_EQ(FailureText([&] { addons::WriteAddonFile("logos09.bin", "x"); }), "there is no addons folder");
}

// The writers on a full drive: GV_FULL_DRIVE names a 1 MiB tmpfs that the
// test run mounts for this test (full_drive.sh) with a "mounted" marker in it.
class FullDrive : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* drive = std::getenv("GV_FULL_DRIVE");
    // The marker shows that the drive is really mounted; without it the path could be an ordinary
    // folder with plenty of room, where the writes would succeed. Skipping here returns before
    // folder_ is set.
    if (!drive || !fs::exists(fs::path(drive) / "mounted")) GTEST_SKIP() << "no full-drive tmpfs mounted";
    folder_ = fs::path(drive) / "addons";
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override {
    std::error_code ec;
    // TearDown also runs after a skipped SetUp, when folder_ is still empty and there is nothing
    // to remove.
    if (!folder_.empty()) fs::remove_all(folder_, ec);
  }
  fs::path folder_;
  testkit::TempFolder temp_;
};

TEST_F(FullDrive, BothWritersSayTheDriveIsFull) {
  // 2 << 20 is 2,097,152 bytes, twice the 1 MiB drive, so the write fails however little else is
  // stored there.
  const std::string too_big(2 << 20, 'f');
  {
    // The override puts the addons folder on the small drive although the game folder is in temp_.
    // It lasts for this block; the overlay part below passes its paths directly.
    ScopedEnv over(L"LAUNCHER_ADDONS", folder_.wstring());
    addons::SetGameDir(temp_.path() / "game");
    WriteWholeFile(folder_ / "logos09.bin", "old logos");
    const std::string failure = FailureText([&] { addons::WriteAddonFile("logos09.bin", too_big); });
    // This fixture's TearDown doesn't reset the game folder, so it is cleared here, before the
    // checks.
    addons::SetGameDir({});
    EXPECT_EQ(failure, "an addition couldn't be written (is the drive full?)");
    EXPECT_EQ(ReadWholeFile(folder_ / "logos09.bin"), "old logos");
    EXPECT_FALSE(fs::exists(folder_ / "logos09.bin.tmp"));
  }
  {
    // The base sits in the temp folder, so the overlay's own bytes are what fill the drive.
    const fs::path base = temp_.path() / "qkl_fe2ig.big";
    testkit::BgfaPlan plan;
    plan.entries = {testkit::BgfaEntry{.name = "SMALL", .payload = "small"}};
    WriteWholeFile(base, testkit::BgfaArchive(plan));
    const fs::path overlay = folder_ / "qkl_fe2ig.add";
    WriteWholeFile(overlay, "old overlay");
    std::map<std::string, uint64_t> offsets;
    const std::string failure = FailureText([&] {
      addons::WriteAddition(overlay, base, {addons::MakeEntry(too_big, "BIG", "TEXT", false)}, offsets);
    });
    EXPECT_EQ(failure, "an addition couldn't be written (is the drive full?)");
    EXPECT_EQ(ReadWholeFile(overlay), "old overlay");
    EXPECT_FALSE(fs::exists(addons::SideFile(overlay)));
  }
}

TEST_F(FullDrive, AWholeArchiveSaysTheDriveIsFull) {
  const fs::path source = temp_.path() / "big.bin";
  // The 2 MiB source is off the small drive and stays readable, so the failure comes from the
  // output stream. WriteArchiveFile ignores WriteArchive's result, which leaves the stream check
  // in WriteThroughSideFile to report it.
  WriteWholeFile(source, std::string(2 << 20, 'f'));
  const addons::Archive templ(addons::BytesSource(testkit::BgfaArchive(testkit::BgfaPlan{})));
  std::vector<addons::NewEntry> entries = {addons::SourceEntry(addons::OpenFile(source), "BIG", "TEXT")};
  const fs::path target = folder_ / "qkl_fe2ig.big";
  WriteWholeFile(target, "old archive");
  EXPECT_EQ(FailureText([&] { addons::WriteArchiveFile(target, entries, templ); }),
            "an addition couldn't be written (is the drive full?)");
  EXPECT_EQ(ReadWholeFile(target), "old archive");
  EXPECT_FALSE(fs::exists(addons::SideFile(target)));
}

}  // namespace
