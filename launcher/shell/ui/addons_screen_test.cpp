/*
 * Draws the Addons popup headless from scripted readouts and records the calls it makes, so the
 * real service isn't reached. The fixture's draw callback reads readouts_ and calls_ anew in each
 * frame: a test changes a field, runs a frame, and checks what is shown or disabled. Clicks end up
 * in switched_, used_ and dialogs_. Open() has to come before any check of the popup, and
 * ShowTab() before a check of the other tab's contents.
 */
#include "launcher/shell/ui/addons_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "launcher/shell/test_support/scoped_env.h"
#include "launcher/shell/ui/small_popups.h"
#include "launcher/shell/ui/test_support/screen_alone.h"

namespace {

namespace fs = std::filesystem;

// The kind is an index into readouts_.discs: Row("Stadiums", 1, false) belongs to discs[1], "VOSK
// Zevezira 13".
addons::AdditionState Row(const char* title, int kind, bool made, bool on = false) {
  addons::AdditionState a;
  a.title = title;
  a.description = std::string("About ") + title;
  a.kind = kind;
  a.made = made;
  a.on = on;
  return a;
}

addons::Disc MakeDisc(const char* title, const char* platform) {
  addons::Disc d;
  d.title = title;
  d.platform = platform;
  return d;
}

// The Addons screen drawn from scripted copies with scripted calls.
class AddonsScreen : public ::testing::Test {
 protected:
  AddonsScreen() {
    // The pair holds the row and the state asked for, not the state before the click.
    calls_.switch_addition = [this](int row, bool on) { switched_.emplace_back(row, on); };
    calls_.use_iso = [this](const fs::path& image) { used_.push_back(image); };
    // answer_ starts empty, which is what a cancelled dialog returns.
    calls_.choose_iso = [this](void*) {
      ++dialogs_;
      return answer_;
    };
    // The order matters, since the kinds of the additions below index this list and entry 0 is the
    // installed game.
    readouts_.discs = {MakeDisc("VOSK Zevezira 12", "Xbox 360"), MakeDisc("VOSK Zevezira 13", "Xbox 360"),
                       MakeDisc("VOSK Zevezira 07", "PlayStation 2"), MakeDisc("Dravik KRL 09", "Xbox 360")};
    // Row number and kind differ here: "Pro logos" is row 3 with kind 2, so a click on it must
    // report 3.
    readouts_.additions = {Row("Stadiums", 1, false), Row("School logos", 2, true, true), Row("Fields", 0, false),
                           Row("Pro logos", 2, true, false), Row("Crowds", 3, false)};
    state_.games[0].needs_iso = false;
  }

  // OpenPopup has to be called inside a frame, so this only sets open_ and lets the draw callback
  // do it. A failed ASSERT leaves this helper, not the calling test.
  void Open() {
    open_ = true;
    ui_->Frames(3);
    ASSERT_EQ(ui_->OpenPopup(), kAddonsPopup);
  }
  void ShowTab(const char* name) {
    ASSERT_TRUE(ui_->Click(name)) << name;
    ui_->Frames(2);
  }
  // "Choose ISO..." appears once per listed disc, so a check of these buttons needs the whole set,
  // kept in recorded order.
  std::vector<const RecordedItem*> All(const std::string& label) const {
    std::vector<const RecordedItem*> found;
    for (const RecordedItem& item : ui_->Items()) {
      if (item.label == label) found.push_back(&item);
    }
    return found;
  }
  // The order is that of the recorded items. {false, false, true} for "Choose ISO..." thus means
  // that discs[3] is disabled, because discs[0] has no button.
  std::vector<bool> DisabledOf(const std::string& label) const {
    std::vector<bool> disabled;
    for (const RecordedItem* item : All(label)) disabled.push_back(item->disabled);
    return disabled;
  }

  // The callback uses open_, readouts_ and calls_, which are declared below and constructed later,
  // so no frame may run before the fixture is complete.
  ScreenAlone screen_{[this](LauncherState& state) {
    if (open_) ImGui::OpenPopup(kAddonsPopup);
    // Cleared at once, so that the popup is asked for in one frame only; otherwise it would open
    // again after a click on Close.
    open_ = false;
    DrawAddonsScreen(state, readouts_, calls_);
  }};
  // state_ and ui_ point into screen_ and must stay declared after it.
  LauncherState& state_ = screen_.state;
  HeadlessUi* ui_ = &screen_.ui();
  bool open_ = false;
  AddonsReadouts readouts_;
  AddonsServices calls_;
  std::vector<std::pair<int, bool>> switched_;
  std::vector<fs::path> used_;
  fs::path answer_;
  int dialogs_ = 0;
  // Without a value the variable counts as unset, so the machine's own environment can't choose
  // the first tab.
  ScopedEnv tab_{L"LAUNCHER_ADDONS_TAB", std::nullopt};
};

TEST_F(AddonsScreen, BeforeGameAIsSetUpNothingCanBeSwitchedOrChosen) {
  state_.games[0].needs_iso = true;
  for (addons::AdditionState& a : readouts_.additions) a.made = a.on = false;  // as without a game folder
  Open();
  const RecordedItem* popup = ui_->Find(kAddonsPopup);
  ASSERT_NE(popup, nullptr);
  EXPECT_NEAR(popup->rect.GetWidth(), 860, 0.01f);
  EXPECT_NEAR(popup->rect.GetHeight(), 640, 0.01f);
  // The button's top edge lies 62 pixels above the popup's bottom edge.
  EXPECT_NEAR(ui_->Find("Close")->rect.Min.y, popup->rect.Max.y - 62, 0.01f);
  EXPECT_TRUE(ui_->Shows("Set up VOSK Zevezira 12 first: the additions are made for it."));
  EXPECT_TRUE(ui_->Shows("Extras for VOSK Zevezira 12, made on your PC"));
  for (const char* title : {"Stadiums", "School logos", "Fields", "Pro logos", "Crowds"}) {
    const RecordedItem* box = ui_->Find(title);
    ASSERT_NE(box, nullptr) << title;
    EXPECT_TRUE(box->disabled) << title;
  }
  ShowTab("Discs");
  // Four discs give three buttons, as game A itself isn't listed.
  EXPECT_EQ(DisabledOf("Choose ISO..."), std::vector<bool>({true, true, true}));
  EXPECT_TRUE(ui_->Shows("Set up VOSK Zevezira 12 first"));
}

TEST_F(AddonsScreen, SwitchingAndChoosingWaitForTheGameToEnd) {
  readouts_.discs[3].busy = true;
  // The value only has to be non-null to count as a running game. It points to nothing and must
  // not be dereferenced.
  state_.process = reinterpret_cast<void*>(1);  // a game runs
  Open();
  EXPECT_TRUE(ui_->Find("School logos")->disabled);
  EXPECT_TRUE(ui_->Find("Pro logos")->disabled);
  // Click succeeds on the disabled box too; the empty switched_ is what proves that the box
  // ignored it.
  ASSERT_TRUE(ui_->Click("School logos"));
  EXPECT_TRUE(switched_.empty());
  ShowTab("Discs");
  EXPECT_EQ(DisabledOf("Choose ISO..."), std::vector<bool>({true, true, true}));

  state_.process = nullptr;
  ShowTab("Additions");
  EXPECT_FALSE(ui_->Find("School logos")->disabled);
  EXPECT_TRUE(ui_->Find("Stadiums")->disabled) << "not made";
  ASSERT_TRUE(ui_->Click("School logos"));
  ASSERT_TRUE(ui_->Click("Pro logos"));
  // "School logos" was on, so its click asks for off: {1, false}. "Pro logos" was off and gives
  // {3, true}. The scripted call leaves readouts_ as it is.
  EXPECT_EQ(switched_, (std::vector<std::pair<int, bool>>{{1, false}, {3, true}}));

  ShowTab("Discs");
  EXPECT_EQ(DisabledOf("Choose ISO..."), std::vector<bool>({false, false, true}));  // the last disc is busy
  ASSERT_TRUE(ui_->Click("Choose ISO..."));
  EXPECT_EQ(dialogs_, 1);
  // The dialog ran once and returned an empty path, which must not be passed on to use_iso.
  EXPECT_TRUE(used_.empty()) << "the dialog was cancelled";
  answer_ = L"C:\\discs\\vosk13.iso";
  ASSERT_TRUE(ui_->Click("Choose ISO..."));
  EXPECT_EQ(used_, std::vector<fs::path>{answer_});
}

// A row that isn't made names the disc it needs, while a row of kind 0 speaks of the installed
// game instead. "Fields" is such a row and shows first the busy text, then the disc's message once
// busy is cleared.
TEST_F(AddonsScreen, RowsSayWhatTheyNeed) {
  readouts_.discs[0].busy = true;
  Open();
  EXPECT_TRUE(ui_->Shows("About Stadiums"));
  EXPECT_TRUE(ui_->Shows("Needs your ISO of VOSK Zevezira 13 (Xbox 360). See Discs.")) << ui_->Text();
  EXPECT_TRUE(ui_->Shows("Needs your ISO of Dravik KRL 09 (Xbox 360). See Discs."));
  EXPECT_FALSE(ui_->Shows("Needs your ISO of VOSK Zevezira 07")) << "its additions are made";
  EXPECT_TRUE(ui_->Shows("Made from your VOSK Zevezira 12: being made..."));
  readouts_.discs[0].busy = false;
  readouts_.discs[0].message = "A file of the game is missing.";
  ui_->Frame();
  EXPECT_TRUE(ui_->Shows("Made from your VOSK Zevezira 12: A file of the game is missing."));
}

// The discs cover the order of precedence: busy hides a message (discs[3] with "old"), a message
// hides made (discs[2]), and made shows only when it stands alone (discs[1]). With none of them
// the disc reads "Not found yet."
TEST_F(AddonsScreen, EachDiscShowsItsStatus) {
  readouts_.discs[1].made = true;
  readouts_.discs[2].made = true;
  readouts_.discs[2].message = "That isn't the VOSK 07 disc.";
  readouts_.discs[3].busy = true;
  readouts_.discs[3].message = "old";
  readouts_.message = "That ISO isn't one of the Addons discs.";
  Open();
  ShowTab("Discs");
  const std::string& text = ui_->Text();
  EXPECT_TRUE(ui_->Shows("put it in the folder \"ISOs GO HERE\"")) << text;
  EXPECT_FALSE(ui_->Shows("VOSK Zevezira 12 (Xbox 360)")) << "the installed game isn't listed";
  const size_t a = text.find("VOSK Zevezira 13 (Xbox 360)");
  const size_t b = text.find("VOSK Zevezira 07 (PlayStation 2)");
  const size_t c = text.find("Dravik KRL 09 (Xbox 360)");
  ASSERT_TRUE(a != std::string::npos && b != std::string::npos && c != std::string::npos) << text;
  EXPECT_LT(a, b);
  EXPECT_LT(b, c);
  EXPECT_NE(text.find("For: Stadiums"), std::string::npos);
  EXPECT_NE(text.find("For: School logos, Pro logos"), std::string::npos);
  // The three title positions cut the text into one part per disc: a to b, b to c, and c to the
  // end. This ties a status to its disc.
  const std::string second = text.substr(b, c - b);
  EXPECT_NE(second.find("That isn't the VOSK 07 disc."), std::string::npos) << second;
  EXPECT_EQ(second.find("Done:"), std::string::npos) << "the message wins over made";
  EXPECT_NE(text.substr(a, b - a).find("Done: its additions are made."), std::string::npos);
  EXPECT_NE(text.substr(c).find("Reading it and making the additions..."), std::string::npos);
  EXPECT_EQ(text.substr(c).find("old"), std::string::npos);
  EXPECT_TRUE(ui_->Shows("That ISO isn't one of the Addons discs."));

  // Nothing is left set for this disc, and the next frame must show that.
  readouts_.discs[1].made = false;
  ui_->Frame();
  EXPECT_NE(ui_->Text().find("Not found yet."), std::string::npos);
}

TEST_F(AddonsScreen, TheTestHookSelectsDiscsOnTheFirstOpeningOnly) {
  {
    // The inner scope takes the variable away again before the tab is changed by hand.
    ScopedEnv tab(L"LAUNCHER_ADDONS_TAB", L"1");
    Open();
    ui_->Frames(2);
  }
  EXPECT_TRUE(ui_->Shows("Which ISO each addition needs.")) << ui_->Text();
  EXPECT_FALSE(ui_->Shows("Extras for VOSK Zevezira 12"));
  ShowTab("Additions");
  EXPECT_TRUE(ui_->Shows("Extras for VOSK Zevezira 12"));
  ASSERT_TRUE(ui_->Click("Close"));
  ui_->Frame();
  EXPECT_EQ(ui_->OpenPopup(), "");

  // The hook is set once more, but the popup has been open before, so the tab chosen by the click
  // has to win.
  ScopedEnv tab(L"LAUNCHER_ADDONS_TAB", L"1");
  Open();
  ui_->Frames(2);
  EXPECT_TRUE(ui_->Shows("Extras for VOSK Zevezira 12")) << "the user's last tab";
}

TEST_F(AddonsScreen, WithoutTheHookTheAdditionsComeFirst) {
  Open();
  EXPECT_TRUE(ui_->Shows("Extras for VOSK Zevezira 12"));
  EXPECT_FALSE(ui_->Shows("Which ISO each addition needs."));
}

}  // namespace
