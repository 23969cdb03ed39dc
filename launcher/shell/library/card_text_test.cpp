/*
 * Checks the card's texts against tables of made-up states, with no game, build or import running.
 * A row starts from ReadyGame, NeedsIso or NeedsBuild, and the small helpers change only what the
 * case is about. PlayLabel runs its rows through MakePlayButton and CardStatus through
 * MakeStatusLine, each comparing the text and one flag. The plain tests at the end cover the
 * functions that take bare numbers.
 */
#include "launcher/shell/library/card_text.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// The record comes with an empty status and not_ready false, so setting the status is enough to
// make it look playable.
GameEntry ReadyGame() {
  GameEntry e = MakeGameEntries()[0];
  e.status = "Ready";
  return e;
}

// The entry is held by value beside the inputs that should point to it. in.entry stays null until
// the test body joins them.
struct LabelCase {
  const char* name;
  CardInputs in;
  GameEntry entry;
  const char* label;
  bool enabled;
};

LabelCase Case(const char* name, GameEntry entry, CardInputs in, const char* label, bool enabled) {
  return LabelCase{name, in, entry, label, enabled};
}

// The error defaults to empty, which MakePlayButton and MakeStatusLine take as "no failed build".
BuildStatus Build(bool busy, bool waiting, float progress, std::string error = {}) {
  BuildStatus b;
  b.busy = busy;
  b.waiting = waiting;
  b.progress = progress;
  b.error = std::move(error);
  return b;
}

// Both flags are set because RefreshGame never leaves needs_iso without not_ready; with needs_iso
// alone, can_play would stay true.
GameEntry NeedsIso() {
  GameEntry e = ReadyGame();
  e.not_ready = e.needs_iso = true;
  return e;
}

GameEntry NeedsBuild() {
  GameEntry e = ReadyGame();
  e.not_ready = e.needs_build = true;
  return e;
}

class PlayLabel : public ::testing::TestWithParam<LabelCase> {};

TEST_P(PlayLabel, LabelAndEnabled) {
  LabelCase c = GetParam();
  // The pointer is set on this local copy because gtest copies the parameters: one set while the
  // table was built would point into an older copy of the case.
  c.in.entry = &c.entry;
  const PlayButton b = MakePlayButton(c.in);
  EXPECT_EQ(b.label, c.label);
  EXPECT_EQ(b.enabled, c.enabled);
}

// Takes a plain function pointer, so the lambdas in the table can't capture anything. It lets a
// row start from default inputs and name only the fields it changes.
CardInputs With(void (*change)(CardInputs&)) {
  CardInputs in;
  change(in);
  return in;
}

// The progress rows hold the edges of the percentage: 0.999 is cut to 99, 7.5 is held at 100, and
// a NaN and -3e9 both give 0. Other rows show that the label and the enabled flag are separate:
// while another game runs, a ready game still reads "Play" and one without its ISO still reads
// "Choose ISO", but neither can be pressed. The names become parts of the test names, so they must
// be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, PlayLabel,
    ::testing::Values(
        Case("Play", ReadyGame(), {}, "Play###play", true),
        Case("Queued", NeedsBuild(), With([](CardInputs& i) { i.build = Build(true, true, 0); }),
             "Waiting...###play", false),
        Case("Building", NeedsBuild(), With([](CardInputs& i) { i.build = Build(true, false, 0.999f); }),
             "Building 99%###play", false),
        Case("BuildingPastTheEnd", NeedsBuild(), With([](CardInputs& i) { i.build = Build(true, false, 7.5f); }),
             "Building 100%###play", false),
        Case("BuildingNotANumber", NeedsBuild(),
             With([](CardInputs& i) { i.build = Build(true, false, std::numeric_limits<float>::quiet_NaN()); }),
             "Building 0%###play", false),
        Case("SettingUpBelowZero", NeedsIso(), With([](CardInputs& i) {
               i.import.busy = true;
               i.import.progress = -3e9f;
               i.any_import = true;
             }),
             "Setting up 0%###play", false),
        Case("SettingUp", NeedsIso(), With([](CardInputs& i) {
               i.import.busy = true;
               i.import.progress = 0.5f;
               i.any_import = true;
             }),
             "Setting up 50%###play", false),
        Case("FailedBuild", NeedsBuild(),
             With([](CardInputs& i) { i.build = Build(false, false, 0, "Not enough room"); }),
             "Try again###play", true),
        Case("ChooseIso", NeedsIso(), {}, "Choose ISO###play", true),
        Case("ChooseIsoWhileTheOtherImports", NeedsIso(), With([](CardInputs& i) { i.any_import = true; }),
             "Choose ISO###play", false),
        Case("ChooseIsoWhileAGameRuns", NeedsIso(), With([](CardInputs& i) { i.game_running = true; }),
             "Choose ISO###play", false),
        Case("NotReady", NeedsBuild(), {}, "Not ready yet###play", false),
        Case("Playing", ReadyGame(), With([](CardInputs& i) { i.game_running = i.this_running = true; }),
             "Playing...###play", false),
        Case("OtherGamePlaying", ReadyGame(), With([](CardInputs& i) { i.game_running = true; }),
             "Play###play", false),
        Case("Syncing", ReadyGame(), With([](CardInputs& i) { i.cloud_busy = true; }),
             "Syncing saves...###play", false)),
    [](const auto& info) { return std::string(info.param.name); });

// The inputs are kept as separate parts here, since the status line depends only on the entry, the
// build and the import.
struct StatusCase {
  const char* name;
  GameEntry entry;
  BuildStatus build;
  ImportStatus import;
  const char* text;
  bool warning;
};

class CardStatus : public ::testing::TestWithParam<StatusCase> {};

TEST_P(CardStatus, TextAndColour) {
  StatusCase c = GetParam();
  CardInputs in;
  in.entry = &c.entry;
  in.build = c.build;
  in.import = c.import;
  const StatusLine s = MakeStatusLine(in);
  EXPECT_EQ(s.text, c.text);
  EXPECT_EQ(s.warning, c.warning);
}

GameEntry WithStatus(GameEntry e, const char* status) {
  e.status = status;
  return e;
}

// A text with busy false stands for the message left by an import that has ended, which the card
// shows as a warning.
ImportStatus Import(bool busy, std::string text) {
  ImportStatus i;
  i.busy = busy;
  i.text = std::move(text);
  return i;
}

// "NeedsIso" and "NotOutYet" are both not ready, yet only the second warns, because a missing ISO
// is something the player can simply choose. "Copying" passes an empty import text to show that
// the busy line doesn't come from it.
INSTANTIATE_TEST_SUITE_P(
    Table, CardStatus,
    ::testing::Values(
        StatusCase{"Ready", ReadyGame(), {}, {}, "Ready", false},
        StatusCase{"Crashed", WithStatus(ReadyGame(), "It crashed (code C0000005). A crash report was saved."), {},
                   {}, "It crashed (code C0000005). A crash report was saved.", true},
        StatusCase{"Building", NeedsBuild(), Build(true, false, 0.3f), {}, "Once only. Takes a few minutes.", false},
        StatusCase{"BuildFailed", NeedsBuild(), Build(false, false, 0, "Not enough room"), {}, "Not enough room",
                   true},
        StatusCase{"Copying", NeedsIso(), {}, Import(true, ""), "Copying from your ISO...", false},
        StatusCase{"ImportFailed", NeedsIso(), {}, Import(false, "The ISO couldn't be read to the end."),
                   "The ISO couldn't be read to the end.", true},
        StatusCase{"NeedsIso", WithStatus(NeedsIso(), "Choose it, or use \"ISOs GO HERE\""), {}, {},
                   "Choose it, or use \"ISOs GO HERE\"", false},
        StatusCase{"NotOutYet", WithStatus(NeedsBuild(), "Files ready. The game isn't out yet."), {}, {},
                   "Files ready. The game isn't out yet.", true}),
    [](const auto& info) { return std::string(info.param.name); });

// Zero takes the plural and only 1 the singular. 3.666 is rounded to 3.7, not cut. With no reviews
// the two flags decide, and with neither set the line is empty.
TEST(CardLines, OnlineAndReviewsTexts) {
  EXPECT_EQ(OnlineText(-1), "Players online: unknown");
  EXPECT_EQ(OnlineText(0), "0 players online");
  EXPECT_EQ(OnlineText(1), "1 player online");
  EXPECT_EQ(OnlineText(12), "12 players online");
  EXPECT_EQ(ReviewsText(1, 4.0, true, false), "4.0  (1 review)");
  EXPECT_EQ(ReviewsText(3, 3.666, true, false), "3.7  (3 reviews)");
  EXPECT_EQ(ReviewsText(0, 0, true, false), "No reviews yet");
  EXPECT_EQ(ReviewsText(0, 0, false, true), "Reviews unavailable");
  EXPECT_EQ(ReviewsText(0, 0, false, false), "");
}

// The code 1 shows the padding with zeros; 0xC0000005 already fills all eight digits.
TEST(CardLines, CrashStatusHasEightHexDigits) {
  EXPECT_EQ(CrashStatus(0xC0000005u), "It crashed (code C0000005). A crash report was saved.");
  EXPECT_EQ(CrashStatus(1), "It crashed (code 00000001). A crash report was saved.");
}

}  // namespace
