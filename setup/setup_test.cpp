// The installer's path pieces, command line, version text, carried-file
// table and silent answers.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>

#include <set>
#include <string>
#include <vector>

#include "setup/ask_user.h"
#include "setup/carried_files.h"
#include "setup/payload.h"
#include "setup/setup_options.h"
#include "setup/setup_paths.h"
#include "setup/uninstall_steps.h"

namespace setup {
namespace {

// Checks the path, option and version helpers against small tables of input and expected output,
// and the carried-file table against its numbering. The payload and same-folder tests work on the
// real process and the temporary folder instead. The silent flag is shared by the whole process,
// so the test that sets it also clears it.
TEST(SetupPaths, FileNameAndParent) {
  struct Case {
    const wchar_t* path;
    const wchar_t* name;
    const wchar_t* parent;
  };
  const Case cases[] = {
      {L"C:\\a\\b.exe", L"b.exe", L"C:\\a"},
      {L"C:/a/b.exe", L"b.exe", L"C:/a"},
      {L"C:\\a\\", L"", L"C:\\"},
      {L"C:\\a", L"a", L"C:\\"},
      {L"C:\\", L"", L"C:\\"},
      {L"C:", L"", L"C:"},
      {L"a", L"a", L""},
      {L"a\\b", L"b", L"a"},
      {L"a\\\\b", L"b", L"a"},
      {L"", L"", L""},
      {L"\\\\server\\share\\x", L"x", L"\\\\server\\share"},
      {L"D:\\Games\\Galvoran\\uninstall.exe", L"uninstall.exe", L"D:\\Games\\Galvoran"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FileNameOf(c.path), c.name) << c.path;
    EXPECT_EQ(ParentOf(c.path), c.parent) << c.path;
  }
  EXPECT_EQ(JoinPath(L"C:\\x", L"y"), L"C:\\x\\y");
  EXPECT_EQ(JoinPath(L"C:\\", L"y"), L"C:\\y");
}

TEST(SetupOptions, ExactCaseSensitiveLastOneWins) {
  struct Case {
    std::vector<std::wstring> args;
    bool silent;
    const wchar_t* folder;
    const wchar_t* shortcuts;
  };
  // "/S x" is a single argument holding a space, so it matches no option. An empty "/D=" gives the
  // same result as no "/D=" at all.
  const Case cases[] = {
      {{}, false, L"", L""},
      {{L"/S"}, true, L"", L""},
      {{L"/s"}, false, L"", L""},
      {{L"/S x"}, false, L"", L""},
      {{L"/SILENT"}, false, L"", L""},
      {{L"/D="}, false, L"", L""},
      {{L"/D=C:\\one", L"/D=C:\\two"}, false, L"C:\\two", L""},
      {{L"/d=C:\\x"}, false, L"", L""},
      {{L"/SHORTCUTS=C:\\a", L"/S", L"/SHORTCUTS=C:\\b"}, true, L"", L"C:\\b"},
      {{L"/D=C:\\with space", L"other"}, false, L"C:\\with space", L""},
  };
  for (const Case& c : cases) {
    const SetupOptions o = ParseSetupOptions(c.args);
    EXPECT_EQ(o.silent, c.silent);
    EXPECT_EQ(o.install_folder, c.folder);
    EXPECT_EQ(o.shortcut_folder, c.shortcuts);
  }
}

TEST(CarriedFiles, VersionTextDropsTrailingControlBytes) {
  EXPECT_EQ(VersionText({'0', '.', '7', '.', '7', '\r', '\n'}), L"0.7.7");
  // Trimming stops at the last byte above 0x20, here the 2, so the space between the digits stays
  // while the tab and the zero byte go.
  EXPECT_EQ(VersionText({'1', ' ', '2', ' ', '\t', 0, 0x20}), L"1 2");
  EXPECT_EQ(VersionText({'\r', '\n'}), L"");
  EXPECT_EQ(VersionText({}), L"");
}

TEST(CarriedFiles, ThirteenDistinctFilesFrom101InOrder) {
  std::set<std::wstring> names;
  int id = 101;
  for (const CarriedFile& f : kCarriedFiles) {
    EXPECT_EQ(f.resource_id, id++);
    names.insert(f.name);
  }
  // A repeated name would collapse in the set and lower the count; in the install folder, the
  // later file would replace the earlier one.
  EXPECT_EQ(names.size(), 13u);
  // Ids without gaps let an id serve as an index: 105 - 101 is 4, the fifth row.
  EXPECT_EQ(kCarriedFiles[kVersionResource - 101].name, std::wstring(L"version.txt"));
}

TEST(Payload, MissingResourceIsTheDamagedMessage) {
  // Starts with old bytes to show that a failed load empties the vector.
  std::vector<uint8_t> bytes{1, 2, 3};
  EXPECT_EQ(LoadPayload(111, bytes), kDamagedMessage);  // the test program carries nothing
  EXPECT_TRUE(bytes.empty());
}

TEST(AskUser, SilentAnswersTheFirstButtonOrOk) {
  SetSilent(true);
  EXPECT_EQ(AskUser(L"q", L"c", {}, nullptr), IDOK);
  // The second button is listed first on purpose: the silent answer follows the order of the list,
  // not the button's id.
  EXPECT_EQ(AskUser(L"q", L"c", {{kButtonSecond, L"b"}, {kButtonFirst, L"a"}}, nullptr), kButtonSecond);
  SetSilent(false);
}

TEST(Uninstall, SelfDeleteCommandAndPercentPaths) {
  std::wstring command;
  ASSERT_TRUE(SelfDeleteCommand(L"C:\\G\\uninstall.exe", L"C:\\G", &command));
  // The ping is a delay of about two seconds that lets uninstall.exe exit, as Windows won't delete
  // a running program. rd without /s removes the folder only if it is empty.
  EXPECT_EQ(command, L"cmd.exe /c ping -n 3 127.0.0.1 >nul & del \"C:\\G\\uninstall.exe\" & rd \"C:\\G\"");
  // cmd would expand %x% inside the quotes and act on another path.
  command = L"unchanged";
  EXPECT_FALSE(SelfDeleteCommand(L"C:\\100%x%\\uninstall.exe", L"C:\\100%x%", &command));
  EXPECT_FALSE(SelfDeleteCommand(L"C:\\G\\uninstall.exe", L"C:\\a%b", &command));
  // A refused path must leave the caller's string untouched.
  EXPECT_EQ(command, L"unchanged");
}

TEST(Uninstall, SameFolderWhateverTheSpelling) {
  const auto base = std::filesystem::temp_directory_path() / L"galvoran_setup_same_folder";
  std::filesystem::create_directories(base / L"Inst" / L"sub");
  std::filesystem::create_directories(base / L"Other");
  const std::wstring inst = (base / L"Inst").wstring();
  // The upper-case copy differs as text but names the same folder, so a plain string comparison
  // would fail here.
  std::wstring upper = inst;
  for (wchar_t& c : upper) c = static_cast<wchar_t>(towupper(c));
  EXPECT_TRUE(SameFolder(inst, inst));
  EXPECT_TRUE(SameFolder(inst, upper));
  EXPECT_TRUE(SameFolder(inst, (base / L"Inst" / L"sub" / L"..").wstring()));
  EXPECT_FALSE(SameFolder(inst, (base / L"Other").wstring()));
  EXPECT_FALSE(SameFolder(inst, (base / L"missing").wstring()));
  std::filesystem::remove_all(base);
}

}  // namespace
}  // namespace setup
