/*
 * Drives the popup pass through whole launcher frames and checks its sequence: a start-up word
 * opens its popup in the first frame, the crash question holds the release notes back until it is
 * answered, and the notes appear once. The tests set state flags on a fresh LauncherFrame before
 * its first frame, then read the recorded items, the open popup and the calls that the services
 * logged.
 */
#include "launcher/shell/ui/small_popups.h"

#include <gtest/gtest.h>

#include "launcher/shell/ui/test_support/launcher_frame_fixture.h"

namespace {

TEST(OpenHook, EachWordOpensItsScreenWithItsMode) {
  const struct {
    const char* word;
    const char* popup;
    int sign_up;  // -1: the mode stays as it was
    int write;
  } cases[] = {
      {"bug", kReportPopup, -1, -1},          {"settings", kSettingsPopup, -1, -1},
      {"addons", kAddonsPopup, -1, -1},       {"signin", kAccountPopup, 0, -1},
      {"signup", kAccountPopup, 1, -1},       {"review", kReviewsPopup, -1, 1},
      {"xyz", kReviewsPopup, -1, 0},          {"Settings", kReviewsPopup, -1, 0},
      {"", kReviewsPopup, -1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    LauncherFrame frame;
    frame.state.open_on_start = c.word;
    frame.state.first_frame = true;
    // Starts a mode at the opposite of the expected value, so the check fails if the hook doesn't
    // write it: "signup" expects true and starts at false, "signin" expects false and starts at
    // true.
    frame.state.sign_up_mode = c.sign_up == 0;
    frame.state.review_write_mode = c.write == 0;
    frame.Frames(1);
    EXPECT_TRUE(frame.ui().IsPopupOpen("##launcher", c.popup));
    if (c.sign_up >= 0) EXPECT_EQ(frame.state.sign_up_mode, c.sign_up == 1);
    if (c.write >= 0) EXPECT_EQ(frame.state.review_write_mode, c.write == 1);
    // Compares addresses, which works because an inline constexpr array has a single address in
    // the whole program.
    EXPECT_EQ(frame.services.rescans, c.popup == kAddonsPopup ? 1 : 0);
    // Only on the first frame: once closed it stays closed.
    ImGui::ClosePopupToLevel(0, false);
    // The start-up word is still set, so only the lowered first_frame keeps the hook from opening
    // the popup again.
    frame.Frames(2);
    EXPECT_EQ(frame.ui().OpenPopup(), "");
  }
}

TEST(CrashQuestion, AnswerIsSavedAndHandedToTheSenderThenWhatsNewFollows) {
  for (const bool yes : {true, false}) {
    SCOPED_TRACE(yes);
    LauncherFrame frame;
    // Minus one is the unanswered state; with 0 or 1 the question would save and close itself as
    // soon as it was drawn.
    frame.state.settings.crash_reports = -1;
    frame.state.ask_crash_reports = true;
    // The percent sign would be garbled if the notes were ever used as a format string.
    frame.state.whats_new = {{"0.7.7", {"first % note", "second note"}}, {"0.7.6", {"graphics settings"}}};
    frame.state.show_whats_new = true;
    frame.Frames(3);
    EXPECT_EQ(frame.ui().OpenPopup(), kCrashPopup);
    EXPECT_TRUE(frame.ui().Shows("Send crash reports automatically?"));
    EXPECT_TRUE(frame.ui().Shows("You can change this in Settings.")) << frame.ui().Text();
    // Both flags are up at this point, yet only the question may show.
    EXPECT_FALSE(frame.ui().Shows("Galvoran was updated."));
    const RecordedItem* popup = frame.ui().Find(kCrashPopup);
    ASSERT_NE(popup, nullptr);
    const float s = frame.Scale();
    EXPECT_NEAR(popup->rect.GetWidth(), 640 * s, 0.01f);
    EXPECT_NEAR(popup->rect.GetHeight(), 330 * s, 0.01f);
    EXPECT_NEAR(popup->rect.GetCenter().x, 640, 0.01f);
    EXPECT_NEAR(popup->rect.GetCenter().y, 400, 0.01f);
    for (const char* button : {"Yes, send them", "No, keep them here"}) {
      const RecordedItem* item = frame.ui().Find(button);
      ASSERT_NE(item, nullptr);
      EXPECT_NEAR(item->rect.GetWidth(), 280 * s, 0.01f);
      EXPECT_NEAR(item->rect.GetHeight(), 50 * s, 0.01f);
      EXPECT_NEAR(item->rect.Min.y, popup->rect.Max.y - 70 * s, 0.01f);
    }
    // Drawing the question for three frames must not count as an answer.
    EXPECT_TRUE(frame.services.saved.empty());

    ASSERT_TRUE(frame.ui().Click(yes ? "Yes, send them" : "No, keep them here"));
    ASSERT_EQ(frame.services.saved.size(), 1u);
    EXPECT_EQ(frame.services.saved[0].crash_reports, yes ? 1 : 0);
    EXPECT_EQ(frame.services.auto_send, std::vector<int>{yes ? 1 : 0});
    EXPECT_FALSE(frame.state.ask_crash_reports);

    // The pass handles the notes before it draws the question, so they can open no earlier than
    // the frame after the answer.
    frame.Frames(2);
    EXPECT_EQ(frame.ui().OpenPopup(), kWhatsNewPopup);
    EXPECT_FALSE(frame.state.show_whats_new);
    EXPECT_TRUE(frame.ui().Shows("Galvoran was updated. What's new:"));
    EXPECT_TRUE(frame.ui().Shows("Version 0.7.7"));
    EXPECT_TRUE(frame.ui().Shows("first % note"));
    EXPECT_TRUE(frame.ui().Shows("Version 0.7.6"));
    const RecordedItem* got_it = frame.ui().Find("Got it");
    const RecordedItem* notes = frame.ui().Find(kWhatsNewPopup);
    ASSERT_NE(got_it, nullptr);
    ASSERT_NE(notes, nullptr);
    EXPECT_NEAR(notes->rect.GetWidth(), 760 * s, 0.01f);
    // The button is 50 units high, so 62 from its top to the popup's bottom leaves 12 below it.
    EXPECT_NEAR(got_it->rect.Min.y, notes->rect.Max.y - 62 * s, 0.01f);
    ASSERT_TRUE(frame.ui().Click("Got it"));
    frame.Frames(2);
    EXPECT_EQ(frame.ui().OpenPopup(), "");
    // Still the one save from the answer: dismissing the notes stores nothing.
    EXPECT_EQ(frame.services.saved.size(), 1u);
  }
}

TEST(CrashQuestion, YesHasTheKeyboardFocusWhenItOpens) {
  LauncherFrame frame(1000, 700);
  frame.state.settings.crash_reports = -1;
  frame.state.ask_crash_reports = true;
  frame.Frames(3);
  EXPECT_EQ(frame.ui().FocusedLabel(), "Yes, send them");
  // Dear ImGui shows the focus at the first navigation key; Space then
  // presses the focused answer.
  frame.ui().Key(ImGuiKey_Tab);
  EXPECT_EQ(frame.ui().FocusedLabel(), "Yes, send them");
  EXPECT_TRUE(frame.services.saved.empty());
  frame.ui().Key(ImGuiKey_Space);
  ASSERT_EQ(frame.services.saved.size(), 1u);
  // A stored 1 shows that Space pressed Yes; had Tab moved the focus on to No, this would be 0.
  EXPECT_EQ(frame.services.saved[0].crash_reports, 1);
}

TEST(WhatsNew, ShownOnceAndNotWithoutNotes) {
  LauncherFrame frame;
  frame.state.whats_new = {{"0.7.7", {"a note"}}};
  frame.state.show_whats_new = true;
  frame.Frames(2);
  EXPECT_EQ(frame.ui().OpenPopup(), kWhatsNewPopup);
  ASSERT_TRUE(frame.ui().Click("Got it"));
  // The notes are still in whats_new, but the flag was lowered when they opened, so further frames
  // can't bring them back.
  frame.Frames(2);
  EXPECT_EQ(frame.ui().OpenPopup(), "");

  LauncherFrame none;
  // With the default state, neither the question nor the notes may come up unasked.
  none.Frames(3);
  EXPECT_EQ(none.ui().OpenPopup(), "");
}

}  // namespace
