// The shared Addons state: folders, made and on states, switching, the disc
// rows and addons.log.
#include "launcher/addons/state/addons_state.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "launcher/addons/addons.h"
#include "launcher/addons/state/catalogue.h"
#include "launcher/addons/state/test_support/addons_folders.h"
#include "launcher/shell/test_support/scoped_env.h"
#include "tests/support/run_program.h"

namespace {

namespace fs = std::filesystem;
using testkit::ReadWholeFile;
using testkit::WriteWholeFile;

// Gives every test its own game folder inside a temporary one, with the override variable out of
// the way. The state belongs to the process, so TearDown clears the game folder for the next test.
class AddonsState : public ::testing::Test {
 protected:
  void SetUp() override {
    testkit::UseAddonsFolders(temp_.path() / "base", game());
    // Creates the addons folder as well, being its parent.
    fs::create_directories(off());
  }
  void TearDown() override { addons::SetGameDir({}); }

  fs::path game() const { return temp_.path() / "game"; }
  fs::path dir() const { return game() / "userdata" / "addons"; }
  fs::path off() const { return dir() / "off"; }
  // Each file holds its own name, so a later read tells where the contents came from.
  void Put(const fs::path& file) { WriteWholeFile(file, file.filename().string()); }

  testkit::TempFolder temp_;
  ScopedEnv no_override_{L"LAUNCHER_ADDONS", std::nullopt};
};

TEST_F(AddonsState, FoldersFollowTheGameFolderOrTheOverride) {
  EXPECT_EQ(addons::AddonsDir(), dir());
  EXPECT_EQ(addons::OffDir(), off());
  {
    // The accented letter checks that the variable goes through UTF-8 and back unharmed.
    const std::wstring chosen = (temp_.path() / L"z\u00e9ro").wstring();
    ScopedEnv over(L"LAUNCHER_ADDONS", chosen);
    EXPECT_EQ(addons::AddonsDir(), fs::path(chosen));
    EXPECT_EQ(addons::OffDir(), fs::path(chosen) / "off");
  }
  addons::SetGameDir({});
  // By now the override is gone too, so there is no folder to name.
  EXPECT_EQ(addons::AddonsDir(), fs::path());
}

TEST_F(AddonsState, MadeAndOnFromTheAddonsFolderAndOff) {
  for (int kind = 0; kind < addons::kDiscKindCount; ++kind) EXPECT_FALSE(addons::IsMade(kind));
  // The first two files complete kind 0. Kind 1 has one file in the folder and one in off.
  Put(dir() / "logos12.bin");
  Put(dir() / "previews.txt");
  Put(dir() / "stadiums.txt");
  Put(off() / "plainfield.xpr");
  Put(dir() / "qkl_fe2ig.add");
  EXPECT_TRUE(addons::IsMade(0));
  EXPECT_TRUE(addons::IsMade(1));  // split between the folder and off
  EXPECT_FALSE(addons::IsMade(2));
  EXPECT_TRUE(addons::IsMade(7));  // a kind without additions

  const std::vector<addons::AdditionState> rows = addons::ListAdditions();
  ASSERT_EQ(rows.size(), 6u);
  // Row 3 differs between the two tables because plainfield.xpr lies in off: made, but not on.
  const bool made[] = {true, true, true, true, false, false};
  const bool on[] = {true, true, true, false, false, false};
  for (size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rows[i].title, addons::Additions[i].title);
    EXPECT_EQ(rows[i].description, addons::Additions[i].description);
    EXPECT_EQ(rows[i].kind, addons::Additions[i].kind);
    EXPECT_EQ(rows[i].made, made[i]);
    EXPECT_EQ(rows[i].on, on[i]);
  }

  fs::remove(dir() / "previews.txt");
  // logos12.bin is still there, but a kind is made only when all its additions are.
  EXPECT_FALSE(addons::IsMade(0));
  EXPECT_TRUE(fs::exists(dir() / "logos12.bin"));
}

TEST_F(AddonsState, SwitchingMovesOnlyThatAdditionsFile) {
  Put(dir() / "stadiums.txt");
  Put(dir() / "plainfield.xpr");
  // The switch has to create the off folder again by itself.
  fs::remove_all(off());
  addons::SwitchAddition(2, false);
  EXPECT_TRUE(fs::exists(off() / "stadiums.txt"));
  EXPECT_FALSE(fs::exists(dir() / "stadiums.txt"));
  // Row 3 comes from the same disc, yet its file must stay where it is.
  EXPECT_TRUE(fs::exists(dir() / "plainfield.xpr"));
  std::vector<addons::AdditionState> rows = addons::ListAdditions();
  EXPECT_TRUE(rows[2].made);
  EXPECT_FALSE(rows[2].on);
  EXPECT_TRUE(rows[3].on);

  // Back on over an older copy in the folder, which is replaced.
  WriteWholeFile(dir() / "stadiums.txt", "older");
  addons::SwitchAddition(2, true);
  // The file's own name, written by Put, and not "older": the copy from off has won.
  EXPECT_EQ(ReadWholeFile(dir() / "stadiums.txt"), "stadiums.txt");
  EXPECT_FALSE(fs::exists(off() / "stadiums.txt"));
  EXPECT_TRUE(addons::ListAdditions()[2].on);

  // Nothing to move, rows out of range: nothing happens.
  addons::SwitchAddition(4, false);
  addons::SwitchAddition(6, false);
  addons::SwitchAddition(-1, false);
  EXPECT_TRUE(fs::exists(dir() / "stadiums.txt"));
  EXPECT_TRUE(fs::exists(dir() / "plainfield.xpr"));
  EXPECT_FALSE(fs::exists(off() / "logos07.bin"));
}

TEST_F(AddonsState, WithoutAGameFolderNothingIsMadeOrMoved) {
  const fs::path elsewhere = temp_.path() / "elsewhere";
  // Puts files where the override points, so that only the lack of a game folder can explain the
  // empty states below.
  for (const addons::Addition& addition : addons::Additions) Put(elsewhere / addition.files[0]);
  ScopedEnv over(L"LAUNCHER_ADDONS", elsewhere.wstring());
  addons::SetGameDir({});
  for (const addons::AdditionState& row : addons::ListAdditions()) {
    EXPECT_FALSE(row.made);
    EXPECT_FALSE(row.on);
  }
  addons::SwitchAddition(0, false);
  EXPECT_TRUE(fs::exists(elsewhere / "logos12.bin"));
  // The switch returns before it creates any folder.
  EXPECT_FALSE(fs::exists(elsewhere / "off"));
}

TEST_F(AddonsState, AnEmptyOverrideIsUsedAllTheSame) {
  // An empty folder name means the current folder.
  const fs::path here = temp_.path() / "here";
  fs::create_directories(here);
  Put(here / "logos12.bin");
  Put(dir() / "previews.txt");  // in the game's folder, which the override hides
  wchar_t old[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, old);
  // An assertion that ends the test, because the rest means nothing when the current folder has
  // not changed.
  ASSERT_TRUE(SetCurrentDirectoryW(here.c_str()));
  std::vector<addons::AdditionState> rows;
  // A value AddonsDir would not give, so the empty path checked below must come from the call.
  fs::path seen = L"unset";
  {
    ScopedEnv empty(L"LAUNCHER_ADDONS", std::wstring());
    seen = addons::AddonsDir();
    rows = addons::ListAdditions();
  }
  // Put back before the checks and before the temporary folder goes, as Windows does not remove a
  // folder that is a process's current one.
  SetCurrentDirectoryW(old);
  EXPECT_EQ(seen, fs::path());
  EXPECT_TRUE(rows[0].on);
  // previews.txt exists only in the game's folder, so row 1 would be made if the override were
  // passed over for being empty.
  EXPECT_FALSE(rows[1].made);
}

TEST_F(AddonsState, DiscStatusLogsNonEmptyMessages) {
  std::vector<addons::Disc> discs = addons::Discs();
  ASSERT_EQ(discs.size(), 4u);
  EXPECT_EQ(discs[2].title, "VOSK Zevezira 07");
  EXPECT_EQ(discs[2].platform, "PlayStation 2");

  // With the whole folder gone, the first message has to create it before the log can be opened.
  fs::remove_all(dir());
  addons::SetDiscStatus(1, true, 0.25f, "reading the stadiums");
  addons::SetDiscStatus(3, false, 1.0f, "the logos are made");
  discs = addons::Discs();
  EXPECT_TRUE(discs[1].busy);
  EXPECT_FLOAT_EQ(discs[1].progress, 0.25f);
  EXPECT_EQ(discs[1].message, "reading the stadiums");
  // Each line begins with the title of its own disc, 1 and then 3, and the second call adds to the
  // file instead of replacing it.
  EXPECT_EQ(ReadWholeFile(dir() / "addons.log"),
            "VOSK Zevezira 13: reading the stadiums\nDravik KRL 09: the logos are made\n");

  // The flag and the progress still change when the message is empty.
  addons::SetDiscStatus(1, false, 0.5f, "");
  // Kind 9 is past the table; it must neither change a row nor reach the log.
  addons::SetDiscStatus(9, true, 1.0f, "nobody's");
  discs = addons::Discs();
  EXPECT_FALSE(discs[1].busy);
  EXPECT_FLOAT_EQ(discs[1].progress, 0.5f);
  EXPECT_EQ(discs[1].message, "");
  EXPECT_EQ(discs[3].message, "the logos are made");
  EXPECT_EQ(ReadWholeFile(dir() / "addons.log"),
            "VOSK Zevezira 13: reading the stadiums\nDravik KRL 09: the logos are made\n");
}

TEST_F(AddonsState, StartWorksOutWhatIsMade) {
  // The one file that kind 3 needs, while kind 0 has none of its own.
  Put(dir() / "logos09.bin");
  // Paused, the worker that Start starts makes nothing.
  addons::SetPaused(true);
  addons::Start(temp_.path() / "base", game());
  // Read while the worker is still running but paused, so `made` comes from Start and not from a
  // job.
  const std::vector<addons::Disc> discs = addons::Discs();
  addons::Stop();
  // The pause flag is shared by the process and would hold up later tests.
  addons::SetPaused(false);
  EXPECT_FALSE(discs[0].made);
  EXPECT_TRUE(discs[3].made);
  EXPECT_EQ(addons::Message(), "");
}

}  // namespace
