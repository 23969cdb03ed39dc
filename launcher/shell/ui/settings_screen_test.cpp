/*
 * Runs the settings popup in recorded frames against a temporary install folder and data folder,
 * and judges it by what was drawn, what the services received and what landed on disk. The
 * fixture's Open raises the settings request and runs the frames that show the popup. Tests then
 * click items by label, or set state fields directly and draw again. Saves reach a real settings
 * file, while the cover dialog and the undo answer with values that the test sets.
 */
#include "launcher/shell/ui/settings_screen.h"

#include <gtest/gtest.h>

#include "launcher/shell/settings/settings.h"
#include "launcher/shell/test_support/scoped_env.h"
#include "launcher/shell/ui/cover_pictures.h"
#include "launcher/shell/ui/small_popups.h"
#include "launcher/shell/ui/test_support/launcher_frame_fixture.h"
#include "runtime/log/text_convert.h"
#include "tests/support/run_program.h"

namespace {

namespace fs = std::filesystem;

fs::path Picture(const char* name) { return testkit::TestProgramFolder() / L"covers" / name; }

class SettingsScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    frame_.state.base_folder = temp_.path() / L"install";
    fs::create_directories(frame_.state.base_folder);
    // Lets saves reach the file that SettingsFile reads back.
    frame_.services.save_real = true;
  }
  void Open() {
    frame_.state.settings_request = true;
    frame_.Frames(2);
    // A failed ASSERT here leaves only this helper; the calling test carries on.
    ASSERT_EQ(frame_.ui().OpenPopup(), kSettingsPopup);
  }
  std::string SettingsFile() { return testkit::ReadWholeFile(temp_.path() / L"data" / L"settings.txt"); }
  // Every item of the last frame with that label, in drawing order.
  std::vector<RecordedItem> All(const std::string& label) {
    // Labels such as "Change..." come once per game, so index 0 is the first game's button and
    // index 1 the second's.
    std::vector<RecordedItem> found;
    for (const RecordedItem& item : frame_.ui().Items())
      if (item.label == label) found.push_back(item);
    return found;
  }
  fs::path Custom(int game) { return CustomCoverPath(frame_.state.base_folder, frame_.state.games[game].game_id); }

  // Members are built in this order: data_ takes its path from temp_, so temp_ has to come first.
  // Destruction runs the other way, so frame_ is gone before the environment value and the folder
  // are.
  testkit::TempFolder temp_;
  ScopedEnv data_{L"LAUNCHER_DATA", (temp_.path() / L"data").wstring()};
  LauncherFrame frame_;
};

TEST_F(SettingsScreen, LayoutOfThePopup) {
  // The backup folder makes the undo button appear, and version.txt supplies the first number of
  // the version line, where its line ending must not show.
  fs::create_directories(frame_.state.base_folder / L"backup" / L"0.7.6");
  testkit::WriteWholeFile(frame_.state.base_folder / L"version.txt", "0.7.8\r\n");
  Open();
  // Sizes in the code are unscaled units, so the expected pixels are multiplied by this: at a
  // scale of 1.5, for instance, 680 units are 1020 pixels.
  const float s = frame_.Scale();
  const RecordedItem* popup = frame_.ui().Find(kSettingsPopup);
  ASSERT_NE(popup, nullptr);
  EXPECT_NEAR(popup->rect.GetWidth(), 680 * s, 0.01f);
  EXPECT_NEAR(popup->rect.GetHeight(), 690 * s, 0.01f);
  for (const char* text : {"Settings", "Graphics", "(Alt+Enter switches while playing)", "Frame rate", "VSync",
                           "Covers", "Version 0.7.8 (launcher 0.7.7)"}) {
    EXPECT_TRUE(frame_.ui().Shows(text)) << text;
  }
  const std::string reports = "Reports are kept in " + WideToAnsi((temp_.path() / L"data" / L"reports").wstring());
  EXPECT_TRUE(frame_.ui().Shows(reports)) << frame_.ui().Text();
  // Both radio rows start at the same column, 160 units in.
  for (const char* first : {"60 fps", "Off"}) {
    const RecordedItem* radio = frame_.ui().Find(first);
    ASSERT_NE(radio, nullptr) << first;
    EXPECT_NEAR(radio->rect.Min.x - popup->rect.Min.x, 160 * s, 0.5f) << first;
  }
  const std::vector<RecordedItem> change = All("Change...");
  ASSERT_EQ(change.size(), 2u);
  // The two buttons share a label, so their vertical order is what shows that the games have
  // separate rows.
  EXPECT_LT(change[0].rect.Min.y, change[1].rect.Min.y);
  for (const RecordedItem& button : change) {
    EXPECT_NEAR(button.rect.Min.x - popup->rect.Min.x, 250 * s, 0.5f);
    EXPECT_NEAR(button.rect.GetWidth(), 160 * s, 0.01f);
    EXPECT_NEAR(button.rect.GetHeight(), 40 * s, 0.01f);
  }
  const RecordedItem* undo = frame_.ui().Find("Go back to the version before the last update");
  ASSERT_NE(undo, nullptr);
  EXPECT_NEAR(undo->rect.GetHeight(), 44 * s, 0.01f);
  // The button takes the rest of the row, which is the popup's 680 units less its padding, so only
  // a lower bound is checked.
  EXPECT_GT(undo->rect.GetWidth(), 600 * s);
  const RecordedItem* close = frame_.ui().Find("Close");
  ASSERT_NE(close, nullptr);
  EXPECT_NEAR(close->rect.GetWidth(), 160 * s, 0.01f);
  EXPECT_NEAR(close->rect.GetHeight(), 50 * s, 0.01f);
  EXPECT_NEAR(popup->rect.Max.y - close->rect.Min.y, 70 * s, 0.5f);
  // Catches content that has outgrown the popup and runs into the close line.
  EXPECT_LT(undo->rect.Max.y, close->rect.Min.y);

  ASSERT_TRUE(frame_.ui().Click("Close"));
  EXPECT_EQ(frame_.ui().OpenPopup(), "");
}

TEST_F(SettingsScreen, TheHintFollowsFrameRateThenVsync) {
  const char* k30 = "30 fps: games run at half the frame rate";
  const char* kOn = "VSync on: no tearing; a late frame waits";
  const char* kAdaptive = "Adaptive: no tearing while the game keeps up";
  const char* kOff = "Slow PC or Steam Deck? Try 30 fps, with VSync on.";
  // At 30 fps the three vsync values share one hint; only at 60 fps does vsync decide.
  const struct {
    int frame_rate, vsync;
    const char* hint;
  } cases[] = {{30, 0, k30}, {30, 1, k30}, {30, 2, k30}, {60, 1, kOn}, {60, 2, kAdaptive}, {60, 0, kOff}};
  Open();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.frame_rate) + " " + std::to_string(c.vsync));
    // Set directly rather than clicked, so that the frames below only draw and no save can come
    // from a widget.
    frame_.state.settings.frame_rate = c.frame_rate;
    frame_.state.settings.vsync = c.vsync;
    frame_.Frames(1);
    // Compares pointers, not text: c.hint was filled from these same constants, so exactly one of
    // the four is expected in each case.
    for (const char* hint : {k30, kOn, kAdaptive, kOff}) EXPECT_EQ(frame_.ui().Shows(hint), hint == c.hint) << hint;
  }
  EXPECT_TRUE(frame_.services.saved.empty());  // drawing alone saves nothing
}

TEST_F(SettingsScreen, EveryChoiceIsWrittenAtOnce) {
  // The cases share one popup and one file, so each builds on those before it, and the last values
  // chosen, 60 fps and VSync on, are what the final parse expects. The checkboxes toggle, so the
  // expected lines rely on full screen starting off and crash reports starting on.
  const struct {
    const char* label;
    const char* line;
  } cases[] = {
      {"30 fps, as on the Xbox 360", "frame_rate=30"}, {"Adaptive", "vsync=adaptive"},
      {"Play in full screen", "full_screen=yes"},      {"On", "vsync=on"},
      {"60 fps", "frame_rate=60"},                     {"Send crash reports automatically", "crash_reports=no"},
  };
  Open();
  size_t saves = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ASSERT_TRUE(frame_.ui().Click(c.label));
    // Exactly one more save per click, neither a missed one nor a double.
    EXPECT_EQ(frame_.services.saved.size(), ++saves);
    // The line ending is part of the search, so that "frame_rate=30" can't match a longer value
    // such as "frame_rate=300".
    EXPECT_NE(SettingsFile().find(std::string(c.line) + "\r\n"), std::string::npos) << SettingsFile();
  }
  // The five clicks before the crash report box leave no entry here; only that box reaches the
  // sender.
  EXPECT_EQ(frame_.services.auto_send, std::vector<int>{0});
  ASSERT_TRUE(frame_.ui().Click("Send crash reports automatically"));
  EXPECT_NE(SettingsFile().find("crash_reports=yes\r\n"), std::string::npos);
  EXPECT_EQ(frame_.services.auto_send, (std::vector<int>{0, 1}));
  // The earlier choices are all still in the file.
  const Settings now = ParseSettings(SettingsFile());
  EXPECT_TRUE(now.full_screen);
  EXPECT_EQ(now.frame_rate, 60);
  EXPECT_EQ(now.vsync, 1);
}

TEST_F(SettingsScreen, StandardIsEnabledOnlyWhileACustomCoverExists) {
  Open();
  for (const RecordedItem& standard : All("Standard")) EXPECT_TRUE(standard.disabled);
  // A cancelled dialog changes nothing.
  ASSERT_TRUE(frame_.ui().Click("Change..."));
  // The count shows that the dialog was really asked, so the missing file is due to its answer and
  // not to a missed click.
  EXPECT_EQ(frame_.services.cover_dialogs, 1);
  EXPECT_FALSE(fs::exists(Custom(0)));

  // Click takes the first item with the label, which is game 0's button, so game 1 must stay
  // without a custom cover.
  frame_.services.cover_answer = Picture("magenta.jpg");
  ASSERT_TRUE(frame_.ui().Click("Change..."));
  EXPECT_TRUE(fs::exists(Custom(0)));
  EXPECT_FALSE(fs::exists(Custom(1)));
  std::vector<RecordedItem> standard = All("Standard");
  ASSERT_EQ(standard.size(), 2u);
  EXPECT_FALSE(standard[0].disabled);
  EXPECT_TRUE(standard[1].disabled);

  // A picture that can't be read keeps the cover and says so.
  frame_.services.cover_answer = Picture("text.jpg");
  ASSERT_TRUE(frame_.ui().Click("Change..."));
  EXPECT_EQ(frame_.state.footer_message, "That picture couldn't be read. Try a JPG or PNG file.");
  EXPECT_TRUE(fs::exists(Custom(0)));

  ASSERT_TRUE(frame_.ui().Click("Standard"));
  EXPECT_FALSE(fs::exists(Custom(0)));
  // In the frame that removes the file the button is still drawn enabled, because the file is
  // looked up before the click is handled; another frame shows the new state.
  frame_.Frames(1);
  for (const RecordedItem& s : All("Standard")) EXPECT_TRUE(s.disabled);
  EXPECT_EQ(frame_.ui().OpenPopup(), kSettingsPopup);
}

TEST_F(SettingsScreen, CoverHookAnswersForItsGameInTheFirstFrameOnly) {
  const std::string game = frame_.state.games[1].game_id;
  frame_.state.test_cover = game + "=" + WideToUtf8(Picture("magenta.jpg").wstring());
  // One frame has to do it all: this word raises the settings request, the popup opens, and the
  // cover hook is read while first_frame is still set.
  frame_.state.open_on_start = "settings";
  frame_.state.first_frame = true;
  frame_.Frames(1);
  EXPECT_EQ(frame_.ui().OpenPopup(), kSettingsPopup);
  EXPECT_TRUE(fs::exists(Custom(1)));
  EXPECT_FALSE(fs::exists(Custom(0)));
  EXPECT_EQ(frame_.services.cover_dialogs, 0);
  // With the file gone, a hook that acted again in a later frame would show by bringing it back.
  fs::remove(Custom(1));
  frame_.Frames(3);
  EXPECT_FALSE(fs::exists(Custom(1)));

  // A hook naming an unreadable picture leaves the footer message.
  LauncherFrame again;
  again.state.base_folder = frame_.state.base_folder;
  again.state.test_cover = game + "=" + WideToUtf8(Picture("text.jpg").wstring());
  again.state.settings_request = true;
  again.state.first_frame = true;
  again.Frames(1);
  EXPECT_EQ(again.state.footer_message, "That picture couldn't be read. Try a JPG or PNG file.");
  // The cover was removed above, so a file here could only come from the failed attempt.
  EXPECT_FALSE(fs::exists(Custom(1)));
}

TEST_F(SettingsScreen, UndoButtonNeedsABackupAndNoRunningGame) {
  const char* kUndo = "Go back to the version before the last update";
  Open();
  // Without a backup the button isn't drawn at all, as opposed to being greyed out.
  EXPECT_EQ(frame_.ui().Find(kUndo), nullptr);

  fs::create_directories(frame_.state.base_folder / L"backup" / L"0.7.6");
  int game = 0;
  // The undo button only compares process with null, so the address of a local can play the
  // running game.
  frame_.state.process = &game;
  // Raised while the game runs, so the empty undo list below shows that the hook is held back too,
  // not only the button.
  frame_.state.restore_auto = true;
  frame_.Frames(2);
  const RecordedItem* undo = frame_.ui().Find(kUndo);
  ASSERT_NE(undo, nullptr);
  EXPECT_TRUE(undo->disabled);
  EXPECT_TRUE(frame_.services.undos.empty());

  // No game: the hook presses it; the stand-in's error goes to the footer.
  frame_.services.undo_error = "couldn't move launcher.exe back (error 5)";
  frame_.state.process = nullptr;
  frame_.Frames(2);
  // Two frames but one undo: the failed attempt closed the popup, so the flag, though still set,
  // can't press again.
  ASSERT_EQ(frame_.services.undos.size(), 1u);
  EXPECT_EQ(frame_.services.undos[0], frame_.state.base_folder);
  EXPECT_EQ(frame_.state.footer_message, "couldn't move launcher.exe back (error 5)");
  EXPECT_FALSE(frame_.state.quit);
  EXPECT_EQ(frame_.ui().OpenPopup(), "");

  // Clicked, and the undo worked: the launcher quits and starts again.
  frame_.state.restore_auto = false;
  frame_.services.undo_result = true;
  Open();
  ASSERT_TRUE(frame_.ui().Click(kUndo));
  EXPECT_EQ(frame_.services.undos.size(), 2u);
  EXPECT_TRUE(frame_.state.quit);
  EXPECT_TRUE(frame_.state.restart);
  EXPECT_EQ(frame_.ui().OpenPopup(), "");
}

}  // namespace
