/*
 * Checks the notes table, the version parsing and each source ChooseWhatsNew can count from: the
 * stored version, the backup names and the override. Existing builds the settings of a launcher
 * that has run before, while a plain Settings{} stands for a first run.
 */
#include "launcher/shell/library/whats_new.h"

#include <gtest/gtest.h>

#include "tests/support/run_program.h"

namespace {

std::vector<std::string> Versions(const WhatsNewChoice& c) {
  std::vector<std::string> out;
  for (const ReleaseNotes& n : c.notes) out.push_back(n.version);
  return out;
}

Settings Existing(const std::string& seen) {
  Settings s;
  s.file_existed = true;
  s.seen_version = seen;
  return s;
}

using V = std::vector<std::string>;

TEST(WhatsNew, TableIsNewestFirst) {
  const auto& table = ReleaseNotesTable();
  ASSERT_EQ(table.size(), 8u);
  EXPECT_EQ(table.front().version, "0.7.7");
  EXPECT_EQ(table.back().version, "0.7.0");
  // Bullet counts in table order, newest first. A new release changes this list, the table size
  // and the front version above.
  const size_t bullets[] = {2, 1, 2, 2, 5, 8, 2, 2};
  for (size_t i = 0; i < table.size(); ++i) {
    EXPECT_EQ(table[i].bullets.size(), bullets[i]) << table[i].version;
    if (i > 0) {
      EXPECT_GT(VersionValue(table[i - 1].version), VersionValue(table[i].version));
    }
  }
}

TEST(WhatsNew, VersionValues) {
  EXPECT_EQ(VersionValue("0.7.7"), 7007u);
  EXPECT_EQ(VersionValue("1.2"), 1002000u);
  EXPECT_EQ(VersionValue("3"), 3000000u);
  EXPECT_EQ(VersionValue(""), 0u);
  // Parts compare as numbers, so 0.10.1 ranks above 0.7.7 (10001 against 7007), which a text
  // comparison would reverse.
  EXPECT_EQ(VersionValue("0.10.1"), 10001u);
  EXPECT_TRUE(LooksLikeVersion("0.7.4"));
  EXPECT_FALSE(LooksLikeVersion("notes"));
  EXPECT_FALSE(LooksLikeVersion("0.7."));
  EXPECT_FALSE(LooksLikeVersion("launcher.exe"));
}

// The seen version is still to be updated, so that the next update has a version to count from
// once settings are saved.
TEST(WhatsNew, FirstRunShowsNothingAndSavesNothing) {
  WhatsNewChoice c = ChooseWhatsNew(Settings{}, std::nullopt, {});
  EXPECT_TRUE(c.notes.empty());
  EXPECT_TRUE(c.update_seen_version);
  EXPECT_FALSE(c.save_settings);
}

TEST(WhatsNew, SeenCurrentVersionShowsNothing) {
  WhatsNewChoice c = ChooseWhatsNew(Existing("0.7.7"), std::nullopt, {});
  EXPECT_TRUE(c.notes.empty());
  EXPECT_FALSE(c.update_seen_version);
  EXPECT_FALSE(c.save_settings);
}

TEST(WhatsNew, OlderSeenVersionShowsTheNewerNotes) {
  WhatsNewChoice c = ChooseWhatsNew(Existing("0.7.4"), std::nullopt, {});
  EXPECT_EQ(Versions(c), (V{"0.7.7", "0.7.6", "0.7.5"}));
  EXPECT_TRUE(c.update_seen_version);
  EXPECT_TRUE(c.save_settings);
}

// README.txt doesn't read as a version and is skipped. Of the other two, 0.7.5 is higher, so only
// the two releases after it are shown.
TEST(WhatsNew, NoSeenVersionTakesTheHighestBackupVersion) {
  WhatsNewChoice c = ChooseWhatsNew(Existing(""), std::nullopt, {"0.7.4", "README.txt", "0.7.5"});
  EXPECT_EQ(Versions(c), (V{"0.7.7", "0.7.6"}));
  EXPECT_TRUE(c.save_settings);
}

TEST(WhatsNew, NoSeenVersionAndNoBackupShowsAll) {
  WhatsNewChoice c = ChooseWhatsNew(Existing(""), std::nullopt, {});
  EXPECT_EQ(c.notes.size(), 8u);
}

// The override 0.7.5 replaces the stored 0.7.2, which would have brought up 0.7.3 to 0.7.5 as
// well.
TEST(WhatsNew, NotesFromHookChoosesAndKeepsTheSeenVersion) {
  WhatsNewChoice c = ChooseWhatsNew(Existing("0.7.2"), std::string("0.7.5"), {});
  EXPECT_EQ(Versions(c), (V{"0.7.7", "0.7.6"}));
  EXPECT_FALSE(c.update_seen_version);
  EXPECT_FALSE(c.save_settings);
  // Also on a first run.
  EXPECT_EQ(Versions(ChooseWhatsNew(Settings{}, std::string("0.7.6"), {})), (V{"0.7.7"}));
}

TEST(WhatsNew, BackupFolderNames) {
  testkit::TempFolder base;
  EXPECT_TRUE(BackupEntryNames(base.path()).empty());
  std::filesystem::create_directories(base.path() / L"backup" / L"0.7.5");
  testkit::WriteWholeFile(base.path() / L"backup" / L"launcher.exe", "x");
  std::vector<std::string> names = BackupEntryNames(base.path());
  // Sorted because a directory listing comes in no fixed order.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (V{"0.7.5", "launcher.exe"}));
}

}  // namespace
