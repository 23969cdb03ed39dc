// Small rules of the launcher's start-up: base folder, the clean-up of an
// undone update, the test pad's schedule, input dropped by LAUNCHER_NO_INPUT.
#include <windows.h>

#include <SDL_events.h>
#include <gtest/gtest.h>

#include "launcher/shell/folders/base_folder.h"
#include "launcher/shell/library/game_entry.h"
#include "launcher/shell/settings/input_filter.h"
#include "launcher/shell/settings/test_pad.h"
#include "launcher/shell/folders/undone_cleanup.h"
#include "tests/support/run_program.h"

namespace {

// The first argument wins when it isn't empty; otherwise the second stands in, and it loses its
// trailing separator too.
TEST(BaseFolder, DropsTheTrailingSeparator) {
  EXPECT_EQ(BaseFolderFrom("E:\\Games\\Main\\", L"C:\\cwd").wstring(), L"E:\\Games\\Main");
  EXPECT_EQ(BaseFolderFrom("E:\\Games\\.\\Main", L"C:\\cwd").wstring(), L"E:\\Games\\Main");
  EXPECT_EQ(BaseFolderFrom("", L"C:\\cwd\\").wstring(), L"C:\\cwd");
  // A drive root keeps its separator, because "E:" alone means the current folder on that drive.
  EXPECT_EQ(BaseFolderFrom("E:\\", L"C:\\cwd").wstring(), L"E:\\");
  // C4 8D is U+010D in UTF-8, so the narrow argument has to be decoded as UTF-8.
  EXPECT_EQ(BaseFolderFrom("E:\\Spi\xC4\x8D\\", L"C:\\cwd").wstring(), L"E:\\Spi\u010D");
}

TEST(GameEntries, TheTwoGames) {
  auto games = MakeGameEntries();
  EXPECT_EQ(games[0].game_id, "vosk12");
  EXPECT_EQ(games[0].host_exe, "vosk12.exe");
  EXPECT_TRUE(games[0].host_beside_launcher);
  EXPECT_EQ(games[1].game_id, "dravik12");
  EXPECT_EQ(games[1].host_log, "dravik12.log");
  EXPECT_FALSE(games[1].host_beside_launcher);
  // Packed as Dear ImGui packs colours: red in the low byte, opaque.
  EXPECT_EQ(games[0].color_top, 0xFF347828u);
}

TEST(UndoneCleanup, RemovesOnlyUndoneEntriesOfTheFolder) {
  testkit::TempFolder base;
  const auto& b = base.path();
  testkit::WriteWholeFile(b / L"launcher.exe.undone", "old");
  testkit::WriteWholeFile(b / L"SDL2.dll.undone", "old");
  testkit::WriteWholeFile(b / L"launcher.exe", "new");
  // The ending decides: a name with .undone in the middle is kept.
  testkit::WriteWholeFile(b / L"notes.undone.txt", "keep");
  std::filesystem::create_directories(b / L"sub");
  testkit::WriteWholeFile(b / L"sub" / L"inner.undone", "keep: not recursive");
  // The result counts the removed entries; the kept files and the subfolder add nothing.
  EXPECT_EQ(RemoveUndoneFiles(b), 2);
  EXPECT_FALSE(std::filesystem::exists(b / L"launcher.exe.undone"));
  EXPECT_FALSE(std::filesystem::exists(b / L"SDL2.dll.undone"));
  EXPECT_TRUE(std::filesystem::exists(b / L"launcher.exe"));
  EXPECT_TRUE(std::filesystem::exists(b / L"notes.undone.txt"));
  EXPECT_TRUE(std::filesystem::exists(b / L"sub" / L"inner.undone"));
  EXPECT_EQ(RemoveUndoneFiles(b / L"missing"), 0);
}

TEST(UndoneCleanup, ALinkNamedLikeALeftOverGoesWithoutItsTarget) {
  testkit::TempFolder base;
  const auto& b = base.path();
  std::filesystem::create_directories(b / L"precious");
  testkit::WriteWholeFile(b / L"precious" / L"keep.txt", "mine");
  // Creating a link can fail for lack of rights, and the attribute query confirms that the entry
  // really exists, so the test is skipped where links don't work.
  if (!CreateSymbolicLinkW((b / L"old.undone").wstring().c_str(), (b / L"precious").wstring().c_str(),
                           SYMBOLIC_LINK_FLAG_DIRECTORY) ||
      GetFileAttributesW((b / L"old.undone").wstring().c_str()) == INVALID_FILE_ATTRIBUTES) {
    GTEST_SKIP() << "no directory links here";
  }
  // The link itself is the one entry removed; deleting through it would have taken keep.txt along.
  EXPECT_EQ(RemoveUndoneFiles(b), 1);
  EXPECT_FALSE(std::filesystem::exists(b / L"old.undone"));
  EXPECT_EQ(testkit::ReadWholeFile(b / L"precious" / L"keep.txt"), "mine");
}

TEST(TestPad, NamesMapToButtons) {
  EXPECT_EQ(ParsePadButtons("a,b,x,y,back,guide,start,ls,rs,lb,rb,up,down,left,right"),
            (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
  // An empty text still holds one name, the empty one, so the list has a single pause.
  EXPECT_EQ(ParsePadButtons(""), (std::vector<int>{-1}));
  // Names are case-sensitive, so "A" is a pause, and three commas make four entries.
  EXPECT_EQ(ParsePadButtons("A,a,,"), (std::vector<int>{-1, 0, -1, -1}));
}

TEST(TestPad, HoldsEachEntryForOneStep) {
  // The list is {12, -1, 0}: a button, a pause and a button.
  const std::vector<int> list = ParsePadButtons("down,,a");
  struct At {
    uint64_t ms;
    bool touch;
    int pressed;
  };
  // Each entry has 75 ms released, then 75 ms held: 12 from 2075 to 2149, the pause from 2225, 0
  // from 2375 to 2449. The release after the last entry lasts to 2599, and from 2600 the pad is no
  // longer touched.
  const At schedule[] = {
      {0, true, -1},       {1999, true, -1},   {2074, true, -1},  {2075, true, 12},
      {2149, true, 12},    {2150, true, -1},   {2225, true, -1},  {2374, true, -1},
      {2375, true, 0},     {2449, true, 0},    {2450, true, -1},  {2524, true, -1},
      {2525, true, -1},    {2599, true, -1},   {2600, false, -1}, {100000, false, -1},
  };
  for (const At& at : schedule) {
    PadStep step = PadStepAt(list, at.ms);
    EXPECT_EQ(step.touch, at.touch) << at.ms;
    EXPECT_EQ(step.pressed, at.pressed) << at.ms;
  }
}

TEST(NoInput, DropsInputButNotTextEditing) {
  for (uint32_t type : {SDL_MOUSEMOTION, SDL_MOUSEBUTTONDOWN, SDL_MOUSEWHEEL, SDL_KEYDOWN, SDL_KEYUP,
                        SDL_TEXTINPUT, SDL_JOYAXISMOTION, SDL_JOYBUTTONDOWN, SDL_CONTROLLERBUTTONDOWN,
                        SDL_CONTROLLERBUTTONUP, SDL_CONTROLLERAXISMOTION, SDL_FINGERDOWN, SDL_FINGERMOTION}) {
    EXPECT_TRUE(DroppedWithoutInput(type)) << type;
  }
  // These reach the default branch. A joystick button release passes although its press is
  // dropped, unlike a controller's, where both are dropped.
  for (uint32_t type : {SDL_TEXTEDITING, SDL_JOYBUTTONUP, SDL_JOYDEVICEADDED, SDL_QUIT, SDL_WINDOWEVENT,
                        SDL_DROPFILE, SDL_CONTROLLERDEVICEADDED}) {
    EXPECT_FALSE(DroppedWithoutInput(type)) << type;
  }
}

}  // namespace
