// stadiums.txt from the addons folder into guest texts and the id array,
// once per process; and (in a CTest entry of its own, with VOSK_NOADDONS
// set) the switched-off list.
#include "mods/addon_stadiums/addon_stadiums.h"
#include "mods/addon_stadiums/stadium_lines.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>

#include "runtime/log/text_convert.h"
#include "runtime/memory/guest_bytes.h"
#include "runtime/memory/guest_memory.h"
#include "services/fs/guest_paths.h"
#include "tests/support/addon_files_writer.h"
#include "tests/support/addon_folders.h"
#include "tests/support/guest_scratch.h"
#include "tests/support/log_capture.h"
#include "tests/support/run_program.h"

namespace {

namespace fs = std::filesystem;

// With no buffer the call returns the size it needs, so a set variable gives more than 0. The last
// error is looked at only when it returned 0.
bool SwitchedOff() { return GetEnvironmentVariableA("VOSK_NOADDONS", nullptr, 0) > 0 || GetLastError() != ERROR_ENVVAR_NOT_FOUND; }

// Gives each test its own addons folder and sets up guest memory. The stadium list itself is
// process-wide, so only the first load in a process can read a file; that is why the switched-off
// case needs a process of its own.
class AddonStadiumsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    testkit::GuestScratch(16);  // the guest address space
    const fs::path root = folder_.path();
    testkit::StartAddonFolders(root);
  }
  testkit::TempFolder folder_;
};

TEST_F(AddonStadiumsFile, LoadsOnceIntoGuestTexts) {
  if (SwitchedOff()) GTEST_SKIP() << "VOSK_NOADDONS is set";
  // The first line comes before any stadium, so the parser has no entry to add it to and drops it.
  const std::string text = "s EMAN before any stadium\n" +
                           testkit::WriteStadiumsText({{12, "Big Old Bowl",
                                                        {{'s', "EMAN", "Owls Field"},
                                                         {'f', "TLAT", "33.5"},
                                                         {'i', "DIUS", "301"}}},
                                                       {40, "", {{'i', "YTAC", "52000"}}}});
  ASSERT_TRUE(testkit::WriteAddonFile(WideToUtf8(AddonFilePath("stadiums.txt").wstring()),
                                      std::vector<uint8_t>(text.begin(), text.end())));
  // Capturing starts before the first AddonStadiums call, as the message is logged only during the
  // load.
  testkit::LogCapture log;
  const std::vector<mods::AddonStadium>& list = mods::AddonStadiums();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(log.Count("game mods: 2 stadiums of VOSK 13"), 1u);

  EXPECT_EQ(list[0].id, 12u);
  EXPECT_EQ(testkit::ReadGuestCString(list[0].name), "Big Old Bowl");
  // The text must start on a 16-byte boundary in guest memory.
  EXPECT_EQ(list[0].name % 16, 0u);
  // The DIUS line sets the picture and still stays in the list as an update of its own, checked as
  // field 2 below.
  EXPECT_EQ(list[0].picture, 301u);
  ASSERT_EQ(list[0].fields.size(), 3u);
  EXPECT_EQ(list[0].fields[0].type, 's');
  EXPECT_EQ(testkit::ReadGuestCString(list[0].fields[0].query),
            "update 'DATS' set 'EMAN' = \x88 where 'DIGS' = \x85\n");
  EXPECT_EQ(testkit::ReadGuestCString(list[0].fields[0].text), "Owls Field");
  // A text field leaves the number at 0, and a real field leaves the text address at 0.
  EXPECT_EQ(list[0].fields[0].number, 0.0);
  EXPECT_EQ(list[0].fields[1].text, 0u);
  EXPECT_EQ(list[0].fields[1].number, 33.5);
  EXPECT_EQ(testkit::ReadGuestCString(list[0].fields[2].query),
            "update 'DATS' set 'DIUS' = \x85 where 'DIGS' = \x85\n");
  EXPECT_EQ(list[0].fields[2].number, 301.0);
  EXPECT_EQ(list[1].id, 40u);
  // An empty name still gets a readable guest text.
  EXPECT_EQ(testkit::ReadGuestCString(list[1].name), "");
  EXPECT_EQ(list[1].picture, 242u);

  const uint32_t ids = mods::BuildAddonStadiumIds();
  ASSERT_NE(ids, 0u);
  EXPECT_EQ(ids % 16, 0u);
  EXPECT_EQ(LoadBE32(GuestToHost(ids)), 12u);
  EXPECT_EQ(LoadBE32(GuestToHost(ids + 4)), 40u);
  // The closing 0 follows the two ids, 8 bytes in.
  EXPECT_EQ(LoadBE32(GuestToHost(ids + 8)), 0u);
  EXPECT_EQ(mods::BuildAddonStadiumIds(), ids);

  // Read once: a new file while running changes nothing.
  const std::string other = testkit::WriteStadiumsText({{99, "Later", {}}});
  ASSERT_TRUE(testkit::WriteAddonFile(WideToUtf8(AddonFilePath("stadiums.txt").wstring()),
                                      std::vector<uint8_t>(other.begin(), other.end())));
  // Returns at once, since the list was loaded above; the file now on disk is not opened.
  mods::LoadAddonStadiums();
  EXPECT_EQ(mods::AddonStadiums().size(), 2u);
  // Without the count in the text, a second load with another number of stadiums would be noticed
  // too.
  EXPECT_EQ(log.Count("stadiums of VOSK 13"), 1u);
}

TEST_F(AddonStadiumsFile, SwitchedOffLeavesTheListEmpty) {
  if (!SwitchedOff()) GTEST_SKIP() << "runs in its own CTest entry with VOSK_NOADDONS set";
  const std::string text = testkit::WriteStadiumsText({{12, "Unread", {{'i', "DIUS", "301"}}}});
  ASSERT_TRUE(testkit::WriteAddonFile(WideToUtf8(AddonFilePath("stadiums.txt").wstring()),
                                      std::vector<uint8_t>(text.begin(), text.end())));
  testkit::LogCapture log;
  // The file holds a valid stadium, so an empty list shows that the switch kept it out.
  EXPECT_TRUE(mods::AddonStadiums().empty());
  const uint32_t ids = mods::BuildAddonStadiumIds();
  // An empty list still gets an array: one word holding the closing 0, at an address that is not
  // 0.
  ASSERT_NE(ids, 0u);
  EXPECT_EQ(LoadBE32(GuestToHost(ids)), 0u);
  EXPECT_EQ(mods::BuildAddonStadiumIds(), ids);
  EXPECT_EQ(log.Count("stadiums of VOSK 13"), 0u);
}

// Needs no guest memory, as ParseStadiumLines works on plain strings, so the fixture is left out.
TEST(AddonStadiumLines, TheLaunchersStadiumsText) {
  // The launcher's table tests compare its stadiums.txt with this file.
  const std::string text = testkit::ReadWholeFile("stadiums_golden.txt");
  ASSERT_FALSE(text.empty());
  const auto list = mods::ParseStadiumLines(text);
  ASSERT_EQ(list.size(), 15u);
  EXPECT_EQ(list[0].id, 200u);
  EXPECT_EQ(list[0].name, "Northeast Small");
  EXPECT_EQ(list[0].picture, 100u);
  ASSERT_EQ(list[0].fields.size(), 7u);
  EXPECT_EQ(list[0].fields[0].query, "update 'DATS' set 'AATS' = \x88 where 'DIGS' = \x85\n");
  EXPECT_EQ(list[0].fields[0].text, "HSNESM");
  EXPECT_EQ(list[0].fields[3].query, "update 'DATS' set 'DIYC' = \x85 where 'DIGS' = \x85\n");
  EXPECT_EQ(list[0].fields[3].number, -7);
  EXPECT_EQ(list[0].fields[4].query, "update 'DATS' set 'SZFL' = \x86 where 'DIGS' = \x85\n");
  EXPECT_EQ(list[0].fields[4].number, 5.0);
  EXPECT_EQ(list[12].id, 272u);
  EXPECT_EQ(list[12].name, "Apogee Stadium");
  size_t fields = 0;
  for (const auto& s : list) fields += s.fields.size();
  // An accepted line is either a stadium or a field, so the two counts add up to the lines taken.
  EXPECT_EQ(fields + list.size(), 130u);  // every line is taken
}

}  // namespace
