// The installer's path pieces, command line, version text, carried-file
// table and silent answers.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "setup/ask_user.h"
#include "setup/carried_files.h"
#include "setup/payload.h"
#include "setup/setup_options.h"
#include "setup/setup_paths.h"

namespace setup {
namespace {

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
  EXPECT_EQ(names.size(), 13u);
  EXPECT_EQ(kCarriedFiles[kVersionResource - 101].name, std::wstring(L"version.txt"));
}

TEST(Payload, MissingResourceIsTheDamagedMessage) {
  std::vector<uint8_t> bytes{1, 2, 3};
  EXPECT_EQ(LoadPayload(111, bytes), kDamagedMessage);  // the test program carries nothing
  EXPECT_TRUE(bytes.empty());
}

TEST(AskUser, SilentAnswersTheFirstButtonOrOk) {
  SetSilent(true);
  EXPECT_EQ(AskUser(L"q", L"c", {}, nullptr), IDOK);
  EXPECT_EQ(AskUser(L"q", L"c", {{kButtonSecond, L"b"}, {kButtonFirst, L"a"}}, nullptr), kButtonSecond);
  SetSilent(false);
}

}  // namespace
}  // namespace setup
