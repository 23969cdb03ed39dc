/*
 * Checks the header row by building launcher frames without a real service behind them: a test
 * sets the readouts, the fake services and the launcher state, runs a number of frames, then looks
 * up the recorded items and text. Layout tests compare item rectangles with ButtonRowShrink, and
 * the others click buttons or move the tick count and look at what the services were asked to do.
 * Readouts and ticks stay as set until a test changes them, so several frames in a row see the
 * same input. That is how the tests tell an action done once from one repeated every frame.
 */
#include "launcher/shell/ui/header_row.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>

#include "launcher/shell/ui/test_support/launcher_frame_fixture.h"

namespace {

// In window pixels; a test divides by the frame's scale to get the unscaled units in which the
// button sizes are written.
float Width(const RecordedItem* item) { return item->rect.GetWidth(); }

// Two factors work on the row: the window scale, divided out here, and the shrink, which stands at
// 0.72 for this width. Only horizontal sizes take the shrink; the top stays at 40 units and the
// height at 44.
TEST(HeaderRow, NarrowWindowShrinksButtonsAndGapsTo72PercentButNotTheSignInButtons) {
  LauncherFrame frame(1000, 800);
  frame.Frames(2);
  const float s = frame.Scale();
  ASSERT_NEAR(ButtonRowShrink(1000, frame.state.title_right), 0.72f, 1e-6f);
  const struct {
    const char* label;
    // Width before the shrink: Quit's 100 units must come out as 72, Settings' 120 as 86.4.
    float units;
  } row[] = {{"Quit", 100}, {"Settings", 120}, {"Report bug", 140}, {"Reviews", 120}, {"Addons", 120}, {"Update", 140}};
  // The table runs from right to left, so the button handled before is the right-hand neighbour of
  // the current one.
  const RecordedItem* right_neighbour = nullptr;
  for (const auto& b : row) {
    SCOPED_TRACE(b.label);
    const RecordedItem* item = frame.ui().Find(b.label);
    ASSERT_NE(item, nullptr);
    EXPECT_NEAR(Width(item) / s, b.units * 0.72f, 0.01f);
    EXPECT_NEAR(item->rect.Min.y / s, 40, 0.01f);
    EXPECT_NEAR(item->rect.GetHeight() / s, 44, 0.01f);
    if (right_neighbour) {
      // The gap shrinks with the buttons: 12 units * 0.72 = 8.64.
      EXPECT_NEAR((right_neighbour->rect.Min.x - item->rect.Max.x) / s, 8.64f, 0.01f);
    } else {
      // Quit is the first in the table and has no neighbour; it ends at the right margin, which is
      // 56 units and is scaled but not shrunk.
      EXPECT_NEAR(item->rect.Max.x, 1000 - 56 * s, 0.01f);
    }
    right_neighbour = item;
  }
  const RecordedItem* sign_up = frame.ui().Find("Sign up");
  const RecordedItem* sign_in = frame.ui().Find("Sign in");
  ASSERT_NE(sign_up, nullptr);
  ASSERT_NE(sign_in, nullptr);
  // The full 110 units: multiplied by 0.72 they would be 79.2.
  EXPECT_NEAR(Width(sign_up) / s, 110, 0.01f);
  EXPECT_NEAR(Width(sign_in) / s, 110, 0.01f);
  EXPECT_LT(sign_in->rect.Max.x, sign_up->rect.Min.x);
}

// The account button is as wide as its name plus 28, but at least 110, and then takes the row's
// shrink, unlike the sign-in buttons of a signed-out user.
TEST(HeaderRow, FullWindowShrinksLessAndTheAccountButtonFitsTheName) {
  LauncherFrame frame(1280, 800);
  frame.readouts.signed_in = true;
  frame.readouts.username = "a rather long user name for a button";
  frame.Frames(2);
  const float f = ButtonRowShrink(1280, frame.state.title_right);
  EXPECT_GT(f, 0.72f);
  EXPECT_LE(f, 1.0f);
  EXPECT_NEAR(Width(frame.ui().Find("Quit")), 100 * f, 0.01f);
  const RecordedItem* account = frame.ui().Find("a rather long user name for a button");
  ASSERT_NE(account, nullptr);
  // Dear ImGui doesn't draw what follows "##" but hashes the whole string into the id, so a user
  // name equal to another button's label, such as "Quit", doesn't share that button's id.
  EXPECT_EQ(account->label, "a rather long user name for a button##account");
  const float text = frame.state.ui_font->CalcTextSizeA(22, FLT_MAX, 0, "a rather long user name for a button").x;
  // Makes sure that the name really is wider than the minimum; otherwise the next check would not
  // show that the button grows.
  EXPECT_GT(text + 28, 110);
  EXPECT_NEAR(Width(account), (text + 28) * f, 1.0f);
  EXPECT_EQ(frame.ui().Find("Sign in"), nullptr);

  // A two-letter name falls under the minimum, so the width is 110 * f again.
  frame.readouts.username = "jo";
  frame.Frames(1);
  EXPECT_NEAR(Width(frame.ui().Find("jo")), 110 * f, 0.01f);
  ASSERT_TRUE(frame.ui().Hover("jo"));
  EXPECT_TRUE(frame.ui().Shows("Your account"));
  ASSERT_TRUE(frame.ui().Click("jo"));
  EXPECT_TRUE(frame.ui().IsPopupOpen("##launcher", "Your account"));
}

// Reachability has three values: -1 while unknown, 0 for offline, 1 for online. The report text
// covers the singular, the plural and no text at all for a count of zero.
TEST(HeaderRow, StatusLineShowsTheConnectionAndThePendingReports) {
  const struct {
    int reachable;
    int pending;
    const char* word;
    const char* reports;
  } cases[] = {
      {-1, 0, "Checking connection...", nullptr},
      {0, 1, "Offline", "1 report waiting to be sent"},
      {1, 2, "Online", "2 reports waiting to be sent"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    LauncherFrame frame;
    frame.readouts.relay_reachable = c.reachable;
    frame.services.pending_reports = c.pending;
    frame.readouts.ticks = 1001;  // the first refresh of the count is due
    frame.Frames(1);
    EXPECT_EQ(frame.services.count_calls, 1);
    EXPECT_TRUE(frame.ui().Shows(c.word)) << frame.ui().Text();
    if (c.reports) {
      EXPECT_TRUE(frame.ui().Shows(c.reports)) << frame.ui().Text();
    } else {
      EXPECT_FALSE(frame.ui().Shows("waiting to be sent"));
    }
  }
}

// The refresh needs more than 1000 ticks since the last one, which starts out as 0: 1000 is too
// early and 1001 refreshes. Then 2001 - 1001 = 1000 is again too early and 2002 refreshes.
TEST(HeaderRow, PendingCountIsRefreshedOnlyAfter1001Ticks) {
  LauncherFrame frame;
  frame.services.pending_reports = 3;
  frame.readouts.ticks = 1000;
  frame.Frames(1);
  EXPECT_EQ(frame.services.count_calls, 0);
  // The service already has three reports, but the row shows the count kept from the last refresh.
  EXPECT_FALSE(frame.ui().Shows("waiting to be sent"));
  frame.readouts.ticks = 1001;
  frame.Frames(1);
  EXPECT_EQ(frame.services.count_calls, 1);
  EXPECT_TRUE(frame.ui().Shows("3 reports waiting to be sent"));
  frame.readouts.ticks = 2001;
  frame.Frames(1);
  EXPECT_EQ(frame.services.count_calls, 1);
  frame.readouts.ticks = 2002;
  frame.Frames(1);
  EXPECT_EQ(frame.services.count_calls, 2);
}

// Texts from the services must reach the screen unformatted. The cloud status holds "%s %d" on
// purpose: used as a format string it would read arguments that were never passed.
TEST(HeaderRow, UpdateMessageAndCloudStatusAreShownAsTheyAre) {
  LauncherFrame frame;
  frame.readouts.update_state = UpdateState::Downloading;
  frame.readouts.update_message = "Downloading the update...";
  // The percentage is cut off, not rounded: 0.429 shows as 42%.
  frame.readouts.update_progress = 0.429f;
  frame.readouts.cloud_status = "Saves 100% in sync %s %d";
  frame.readouts.cloud_problem = true;
  frame.Frames(1);
  EXPECT_TRUE(frame.ui().Shows("Downloading the update... 42%")) << frame.ui().Text();
  EXPECT_TRUE(frame.ui().Shows("Saves 100% in sync %s %d")) << frame.ui().Text();
  const RecordedItem* button = frame.ui().Find("Downloading...");
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(button->disabled);
  // With "###" Dear ImGui takes the id only from that mark on, so the button stays the same item
  // while its visible text changes with the update state.
  EXPECT_EQ(button->label, "Downloading...###update");

  frame.readouts.update_state = UpdateState::Current;
  frame.readouts.update_message = "Development copy: updates are off.";
  frame.readouts.cloud_status.clear();
  frame.Frames(1);
  EXPECT_TRUE(frame.ui().Shows("Development copy: updates are off."));
  // update_progress is still 0.429 here, so this shows that the percentage belongs to the download
  // state and not to the number being set.
  EXPECT_FALSE(frame.ui().Shows("%"));
  EXPECT_TRUE(frame.ui().Find("Update")->disabled);
}

// While a game runs, neither the automatic press nor a click may install, because a successful
// install sets quit and restart and so ends the launcher.
TEST(HeaderRow, ReadyUpdateWaitsForTheGameToEnd) {
  LauncherFrame frame;
  frame.readouts.update_state = UpdateState::Ready;
  frame.readouts.update_message = "The update is ready.";
  frame.state.process = reinterpret_cast<void*>(1);  // a game runs
  frame.state.update_auto = true;
  frame.Frames(2);
  const RecordedItem* button = frame.ui().Find("Restart to update");
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(button->disabled);
  // This label gets 200 units, where "Update" has 140 in the narrow-window test.
  EXPECT_NEAR(Width(button), 200 * ButtonRowShrink(1280, frame.state.title_right), 0.01f);
  // The click is delivered although the button is disabled; what counts is that no install follows
  // and the reason is shown.
  ASSERT_TRUE(frame.ui().Click("Restart to update"));
  EXPECT_EQ(frame.services.installs, 0);
  EXPECT_TRUE(frame.ui().Shows("Close the game first.")) << frame.ui().Text();

  frame.state.process = nullptr;
  // With the automatic press off, the single install counted below can only come from the click.
  frame.state.update_auto = false;
  frame.ui().Hover("Restart to update");
  EXPECT_TRUE(frame.ui().Shows("The update is ready."));
  frame.services.install_result = true;
  ASSERT_TRUE(frame.ui().Click("Restart to update"));
  EXPECT_EQ(frame.services.installs, 1);
  EXPECT_TRUE(frame.state.quit);
  // Both flags are needed: quit ends the run, and restart makes the exit sequence start
  // launcher.exe again.
  EXPECT_TRUE(frame.state.restart);
}

// The automatic press acts once per update state reached. Five frames in Available give one
// download and five in Ready give one install, even though that install fails and the state stays
// Ready.
TEST(HeaderRow, AutoFlagDownloadsOnceAndInstallsOnceAndAFailedInstallIsShown) {
  LauncherFrame frame;
  frame.state.update_auto = true;
  frame.readouts.update_state = UpdateState::Checking;
  frame.Frames(3);
  EXPECT_EQ(frame.services.downloads, 0);
  frame.readouts.update_state = UpdateState::Available;
  frame.Frames(5);
  EXPECT_EQ(frame.services.downloads, 1);
  frame.readouts.update_state = UpdateState::Downloading;
  frame.Frames(3);
  frame.readouts.update_state = UpdateState::Ready;
  frame.services.install_error = "couldn't move launcher.exe (error 5)";
  frame.Frames(5);
  EXPECT_EQ(frame.services.downloads, 1);
  EXPECT_EQ(frame.services.installs, 1);
  // A failed install must leave the launcher running, with the error in the footer.
  EXPECT_FALSE(frame.state.quit);
  EXPECT_EQ(frame.state.footer_message, "The update couldn't be installed: couldn't move launcher.exe (error 5)");
  frame.Frames(1);
  EXPECT_TRUE(frame.ui().Shows("The update couldn't be installed: couldn't move launcher.exe (error 5)"));
  // A failed download checked again offers the update anew: pressed once more.
  frame.readouts.update_state = UpdateState::Failed;
  // One frame in Failed is enough for the row to notice that Available was left; the return to it
  // then counts as newly reached and brings the second download.
  frame.Frames(1);
  frame.readouts.update_state = UpdateState::Available;
  frame.Frames(3);
  EXPECT_EQ(frame.services.downloads, 2);
}

// The interval is 1,800,000 ms and must be exceeded. Counted from the first frame at 5000, tick
// 1805000 is still too early and 1805001 checks.
TEST(HeaderRow, PeriodicUpdateCheckRunsEveryHalfHourWhileTheRelayAnswers) {
  LauncherFrame frame;
  frame.readouts.relay_reachable = 1;
  frame.readouts.ticks = 5000;  // the count starts at the first frame
  frame.Frames(1);
  frame.readouts.ticks = 5000 + 1800000;
  frame.Frames(1);
  EXPECT_TRUE(frame.services.update_checks.empty());
  frame.readouts.ticks = 5000 + 1800001;
  // The second frame has the same tick and must not check again, since the first one restarted the
  // interval.
  frame.Frames(2);
  ASSERT_EQ(frame.services.update_checks.size(), 1u);
  EXPECT_EQ(frame.services.update_checks[0], frame.state.base_folder);

  const struct {
    UpdateState state;
    int reachable;
    bool checks;
  } cases[] = {{UpdateState::Failed, 1, true},      {UpdateState::Current, 0, false},
               {UpdateState::Current, -1, false},   {UpdateState::Available, 1, false},
               {UpdateState::Downloading, 1, false}, {UpdateState::Rejected, 1, false}};
  // The ticks move on by more than the interval in each case, so a missing check is due to the
  // update state or the relay and not to the time. Failed may be checked again; an update that is
  // available, downloading or rejected is left alone.
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.state));
    const size_t before = frame.services.update_checks.size();
    frame.readouts.update_state = c.state;
    frame.readouts.relay_reachable = c.reachable;
    frame.readouts.ticks += 1800001;
    frame.Frames(1);
    EXPECT_EQ(frame.services.update_checks.size(), before + (c.checks ? 1 : 0));
  }
}

TEST(HeaderRow, ButtonsRaiseTheirRequests) {
  const struct {
    const char* button;
    const char* popup;
  } cases[] = {{"Settings", "Settings##popup"}, {"Addons", "Addons##popup"}, {"Report bug", "Report a bug"},
               {"Reviews", "Player reviews"},   {"Sign in", "Your account"},  {"Sign up", "Your account"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    LauncherFrame frame;
    std::strcpy(frame.state.report_text.data(), "old text");
    // Starts with the opposite of what the two sign-in buttons should leave, so a button that
    // forgot to set the mode would be caught.
    frame.state.sign_up_mode = std::string(c.button) == "Sign in";
    frame.Frames(1);
    ASSERT_TRUE(frame.ui().Click(c.button));
    EXPECT_TRUE(frame.ui().IsPopupOpen("##launcher", c.popup));
    // A request lasts only until its popup opens; left set, it would open the popup again in a
    // later frame.
    EXPECT_FALSE(frame.state.settings_request || frame.state.addons_request || frame.state.report_request ||
                 frame.state.reviews_request || frame.state.account_request);
    EXPECT_EQ(frame.services.rescans, std::string(c.button) == "Addons" ? 1 : 0);
    // Only "Report bug" empties the text; every other button must leave "old text" in place.
    EXPECT_EQ(frame.state.report_text[0] == '\0', std::string(c.button) == "Report bug");
    if (std::string(c.popup) == "Your account") {
      EXPECT_EQ(frame.state.sign_up_mode, std::string(c.button) == "Sign up");
    }
  }
  LauncherFrame frame;
  frame.Frames(1);
  ASSERT_TRUE(frame.ui().Click("Quit"));
  EXPECT_TRUE(frame.state.quit);
}

}  // namespace
