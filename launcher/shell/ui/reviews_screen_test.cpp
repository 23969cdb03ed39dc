/*
 * Tests the reviews screen without any real service, by drawing it in a headless UI and checking
 * the recorded items, the launcher state and the calls made. A test sets the scripted readouts,
 * runs frames and then looks at the result; the scripted calls count or record their arguments,
 * and publish and reset also change the request state that later frames draw. Frames must be run
 * after a change before its effect can be checked. The review text buffer is shared by all the
 * tests in a process, unlike the fixture's members.
 */
#include "launcher/shell/ui/reviews_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "launcher/shell/ui/small_popups.h"
#include "launcher/shell/ui/test_support/screen_alone.h"

namespace {

struct Published {
  std::string game_id;
  int stars;
  std::string text;
};

// Every review gets 90 minutes, shown as 90 / 60 = 1.5 hours, and a text built from its number so
// that entries can be told apart.
Review MakeReview(int number, const std::string& username, int stars, bool owner = false) {
  Review r;
  r.number = number;
  r.username = username;
  r.stars = stars;
  r.owner = owner;
  r.label = "Veteran";
  r.minutes_played = 90;
  r.text = "Review number " + std::to_string(number);
  return r;
}

// The reviews screen drawn from scripted copies with scripted calls.
class ReviewsScreen : public ::testing::Test {
 protected:
  ReviewsScreen() {
    calls_.fetch = [this] { ++fetches_; };
    calls_.publish = [this](const std::string& game_id, int stars, const std::string& text) {
      published_.push_back({game_id, stars, text});
      // Puts the form into its sending state, where it stays until the test scripts an answer.
      readouts_.state = RequestState::Busy;
    };
    calls_.remove = [this](const std::string& game_id, int number) { removed_.emplace_back(game_id, number); };
    calls_.reset_state = [this] {
      ++resets_;
      // A reset leaves a Busy request alone and turns Done or Failed into Idle.
      if (readouts_.state != RequestState::Busy) readouts_.state = RequestState::Idle;
    };
    readouts_.ticks = 1000;
    readouts_.relay_reachable = 1;
  }

  // With write set, the popup opens straight on the form and the list's button is never clicked.
  void Open(bool write = false) {
    state_.reviews_request = true;
    state_.review_write_mode = write;
    ui_->Frames(3);
    ASSERT_EQ(ui_->OpenPopup(), kReviewsPopup);
  }
  void SignIn(const std::string& name, bool owner = false) {
    readouts_.signed_in = true;
    readouts_.username = name;
    readouts_.owner = owner;
  }
  int CountItems(const std::string& label) const {
    int n = 0;
    // Labels are compared whole, so "Really remove" doesn't count as "Remove".
    for (const RecordedItem& item : ui_->Items()) n += item.label == label;
    return n;
  }
  const RecordedItem* NthItem(const std::string& label, int n) const {
    for (const RecordedItem& item : ui_->Items()) {
      // n counts from zero and drops only on a matching label, because && skips the decrement
      // otherwise. With fewer matches the result is null, which ClickAt reports.
      if (item.label == label && n-- == 0) return &item;
    }
    return nullptr;
  }
  // A click on an item that shares its label with others.
  void ClickAt(const RecordedItem* item) {
    ASSERT_NE(item, nullptr);
    ImGuiIO& io = ImGui::GetIO();
    // The centre is copied before any frame runs, so the item isn't read again once new frames are
    // recorded.
    const ImVec2 centre = item->rect.GetCenter();
    io.AddMousePosEvent(centre.x, centre.y);
    ui_->Frames(2);
    // The press and the release get separate frames, since an ImGui button acts on the release
    // over the item it was pressed on.
    io.AddMouseButtonEvent(0, true);
    ui_->Frame();
    io.AddMouseButtonEvent(0, false);
    ui_->Frames(2);  // the frame after the click shows its effect
  }
  bool Disabled(const std::string& label) const {
    const RecordedItem* item = ui_->Find(label);
    EXPECT_NE(item, nullptr) << label << " isn't drawn";
    return item && item->disabled;
  }

  // state_ and ui_ are initialised from screen_, so it must stay declared above them. The callback
  // passes readouts_ and calls_ by reference, and a test's change to them shows in the next frame
  // drawn.
  ScreenAlone screen_{[this](LauncherState& state) { DrawReviewsScreen(state, readouts_, calls_); }};
  LauncherState& state_ = screen_.state;
  HeadlessUi* ui_ = &screen_.ui();
  ReviewsReadouts readouts_;
  ReviewsServices calls_;
  int fetches_ = 0;
  int resets_ = 0;
  std::vector<Published> published_;
  std::vector<std::pair<std::string, int>> removed_;
};

TEST_F(ReviewsScreen, OpeningFetchesAndTheSummarySaysWhatIsKnown) {
  struct Case {
    int count;
    bool loaded;
    bool failed;
    const char* text;
  };
  // The pairs with both flags set pin the order of the checks: a count wins over both flags, and
  // loaded wins over failed.
  const Case cases[] = {
      {0, true, false, "No reviews yet. Yours could be the first."},
      {0, true, true, "No reviews yet. Yours could be the first."},
      {0, false, true, "The reviews couldn't be read. Are you online?"},
      {0, false, false, "Reading the reviews..."},
      {1, true, false, "4.5 out of 5, from 1 review"},
      {2, true, true, "4.5 out of 5, from 2 reviews"},
      {2, false, false, "4.5 out of 5, from 2 reviews"},
  };
  Open();
  EXPECT_EQ(fetches_, 1);
  EXPECT_EQ(state_.reviews_fetch_tick, 1000u);
  const RecordedItem* popup = ui_->Find(kReviewsPopup);
  ASSERT_NE(popup, nullptr);
  EXPECT_NEAR(popup->rect.GetWidth(), 900, 0.01f);
  EXPECT_NEAR(popup->rect.GetHeight(), 680, 0.01f);
  // ButtonLineAbove(66) puts the buttons' top 66 units above the bottom edge; these pixel checks
  // rely on a scale of 1.
  EXPECT_NEAR(ui_->Find("Close")->rect.Min.y, popup->rect.Max.y - 66, 0.01f);
  for (const Case& c : cases) {
    ReviewList& list = readouts_.lists[0];
    list.count = c.count;
    list.average = 4.5;
    list.loaded = c.loaded;
    list.failed = c.failed;
    ui_->Frame();
    EXPECT_TRUE(ui_->Shows(c.text)) << c.text << "\n" << ui_->Text();
  }
  // The clock stood still at 1000 while the cases were drawn, so the opening's fetch remains the
  // only one.
  EXPECT_EQ(fetches_, 1);
}

TEST_F(ReviewsScreen, RefreshComesAfterFiveMinutesOnlyWhenTheRelayAnswers) {
  state_.reviews_fetch_tick = 1000;
  struct Step {
    uint64_t ticks;
    int reachable;
    int fetches;
  };
  // A refresh is due at 1000 + 300001 = 301001. The steps with 0 and -1 make no fetch and leave it
  // due, so the next step fetches at the same tick. That moves the following one to 301001 +
  // 300001 = 602002 - 1000 = 601002.
  for (const Step& step : {Step{301000, 1, 0}, Step{301001, 0, 0}, Step{301001, -1, 0}, Step{301001, 1, 1},
                           Step{601001, 1, 1}, Step{601002, 1, 2}}) {
    readouts_.ticks = step.ticks;
    readouts_.relay_reachable = step.reachable;
    ui_->Frame();
    EXPECT_EQ(fetches_, step.fetches) << step.ticks;
  }
  // The fetches above happened with the popup closed.
  EXPECT_EQ(ui_->OpenPopup(), "");
}

TEST_F(ReviewsScreen, AnHourOfPlayIsNeededToReview) {
  struct Case {
    bool signed_in;
    int minutes;
    const char* button;
    const char* hint;  // null: none
  };
  const Case cases[] = {
      {false, 59, "Sign in to review", "Play 1 more minute from this launcher to review it."},
      {true, 59, "Write a review", "Play 1 more minute from this launcher to review it."},
      {true, 0, "Write a review", "Play 60 more minutes from this launcher to review it."},
      {true, 58, "Write a review", "Play 2 more minutes from this launcher to review it."},
      {true, 60, "Write a review", nullptr},
      {false, 600, "Sign in to review", nullptr},
  };
  Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.minutes);
    readouts_.signed_in = c.signed_in;
    readouts_.minutes[0] = c.minutes;
    ui_->Frame();
    EXPECT_EQ(Disabled(c.button), c.minutes < 60);
    EXPECT_FALSE(Disabled("Close"));
    // "more minute" is part of both the singular and the plural hint, so this also proves the hint
    // absent when none is expected.
    EXPECT_EQ(ui_->Shows("more minute"), c.hint != nullptr);
    if (c.hint) EXPECT_TRUE(ui_->Shows(c.hint)) << ui_->Text();
  }
  // The other game's minutes count for its own tab only.
  readouts_.minutes[1] = 59;
  // The first game has 600 minutes from the last case, so the hint can come only from the second
  // game's 59.
  ASSERT_TRUE(ui_->Click(state_.games[1].title));
  EXPECT_EQ(state_.review_game, 1);
  EXPECT_TRUE(ui_->Shows("Play 1 more minute"));
}

TEST_F(ReviewsScreen, RemoveIsOfferedOnOwnReviewsOrToAnOwnerAndAsksTwice) {
  readouts_.lists[0].loaded = true;
  readouts_.lists[0].count = 2;
  readouts_.lists[0].average = 3.5;
  readouts_.lists[0].reviews = {MakeReview(7, "kaidoe", 4), MakeReview(8, "Zdena Novak", 3, true)};
  Open();
  EXPECT_EQ(CountItems("Remove"), 0);  // signed out
  EXPECT_TRUE(ui_->Shows("Zdena Novak"));
  EXPECT_TRUE(ui_->Shows("Owner"));
  EXPECT_TRUE(ui_->Shows("Veteran, 1.5 hours played"));
  EXPECT_TRUE(ui_->Shows("Review number 8"));

  SignIn("zdena");  // a name that differs only in case is someone else's
  ui_->Frame();
  EXPECT_EQ(CountItems("Remove"), 0);
  SignIn("kaidoe");
  ui_->Frame();
  EXPECT_EQ(CountItems("Remove"), 1);
  // This name matches neither review, so both buttons come from the owner flag alone.
  SignIn("someone", true);
  ui_->Frame();
  EXPECT_EQ(CountItems("Remove"), 2);

  // The first click only arms that review.
  ClickAt(NthItem("Remove", 1));
  EXPECT_TRUE(removed_.empty());
  EXPECT_EQ(state_.review_armed, 8);
  EXPECT_EQ(CountItems("Remove"), 1);
  EXPECT_EQ(CountItems("Really remove"), 1);
  const RecordedItem* really = ui_->Find("Really remove");
  ASSERT_NE(really, nullptr);
  // The button still reading "Remove" belongs to the first entry, so the armed one must lie below
  // it.
  EXPECT_GT(really->rect.Min.y, NthItem("Remove", 0)->rect.Min.y);
  EXPECT_NEAR(really->rect.GetWidth(), 150, 0.01f);
  ASSERT_TRUE(ui_->Click("Really remove"));
  ui_->Frame();
  ASSERT_EQ(removed_.size(), 1u);
  EXPECT_EQ(removed_[0], std::make_pair(std::string("vosk12"), 8));
  EXPECT_EQ(state_.review_armed, 0);
  EXPECT_EQ(CountItems("Really remove"), 0);
}

TEST_F(ReviewsScreen, PublishingReturnsToTheSameGamesList) {
  SignIn("kaidoe");
  readouts_.minutes = {61, 75};
  readouts_.lists[1].loaded = true;
  Open();
  ASSERT_TRUE(ui_->Click(state_.games[1].title));
  ASSERT_EQ(state_.review_game, 1);
  // copy writes the nine characters and no nul. The form's opening sets the first byte to nul,
  // which is enough to make the buffer read as empty.
  std::string("left over").copy(ReviewTextBuffer(), 9);
  ASSERT_TRUE(ui_->Click("Write a review"));
  ui_->Frame();
  EXPECT_TRUE(state_.review_write_mode);
  EXPECT_EQ(std::string(ReviewTextBuffer()), "");
  EXPECT_GE(resets_, 1);
  EXPECT_TRUE(ui_->Shows("Your review of Dravik KRL 12"));
  EXPECT_TRUE(ui_->Shows("Shown as kaidoe"));
  EXPECT_TRUE(ui_->Shows("Choose 1 to 5 stars"));
  EXPECT_EQ(ui_->Find(state_.games[0].title), nullptr) << "the form has no tab bar";
  EXPECT_EQ(CountItems("star"), 5);
  EXPECT_TRUE(Disabled("Publish review"));

  // Indexes count from zero: item 0 gives 1 star and item 3 below gives 4.
  ClickAt(NthItem("star", 0));
  EXPECT_TRUE(ui_->Shows("1 star"));
  ClickAt(NthItem("star", 3));
  EXPECT_EQ(state_.review_stars, 4);
  EXPECT_TRUE(ui_->Shows("4 stars"));
  EXPECT_TRUE(Disabled("Publish review")) << "no text yet";
  ASSERT_TRUE(ui_->Click("##text"));
  ui_->Type("Solid line play");
  ui_->Frame();
  ASSERT_FALSE(Disabled("Publish review"));

  ASSERT_TRUE(ui_->Click("Publish review"));
  ui_->Frame();
  ASSERT_EQ(published_.size(), 1u);
  EXPECT_EQ(published_[0].game_id, "dravik12");
  EXPECT_EQ(published_[0].stars, 4);
  EXPECT_EQ(published_[0].text, "Solid line play");
  // The scripted publish set Busy, which changes the label and disables the button while the form
  // stays open.
  EXPECT_TRUE(Disabled("Sending..."));
  EXPECT_TRUE(state_.review_write_mode);

  readouts_.state = RequestState::Failed;
  readouts_.message = "Too many at once. Try again in a minute.";
  ui_->Frame();
  EXPECT_TRUE(ui_->Shows("Too many at once. Try again in a minute."));
  // A failure allows another try with the stars and text still in place.
  EXPECT_FALSE(Disabled("Publish review"));

  readouts_.state = RequestState::Done;
  const int resets = resets_;
  // The first frame handles Done and leaves the form, and the next draws the list with the forced
  // tab. The reset made the state Idle, so it is counted once.
  ui_->Frames(3);
  EXPECT_FALSE(state_.review_write_mode);
  EXPECT_EQ(resets_, resets + 1);
  EXPECT_EQ(state_.footer_message, "Thanks, your review is public now.");
  EXPECT_EQ(state_.review_game, 1);
  EXPECT_EQ(state_.review_forced_tab, -1);
  // Only the second game's list is marked loaded; the first would say that it is still reading.
  EXPECT_TRUE(ui_->Shows("No reviews yet. Yours could be the first.")) << ui_->Text();
  EXPECT_EQ(ui_->OpenPopup(), kReviewsPopup);
}

TEST_F(ReviewsScreen, TheFormRefusesWhatCantBePublished) {
  readouts_.minutes = {59, 0};
  Open(true);  // LAUNCHER_OPEN=review
  EXPECT_TRUE(ui_->Shows("Your review of VOSK Zevezira 12"));
  EXPECT_TRUE(ui_->Shows("Shown as (signed out)"));
  // This form wasn't opened through the list's button, so the buffer may still hold an earlier
  // test's text. The checks need only a chosen star and a text that isn't empty.
  ClickAt(NthItem("star", 4));
  ASSERT_TRUE(ui_->Click("##text"));
  ui_->Type("text");
  ui_->Frame();
  EXPECT_TRUE(Disabled("Publish review")) << "signed out";
  SignIn("kaidoe");
  ui_->Frame();
  EXPECT_TRUE(Disabled("Publish review")) << "59 minutes";
  // Exactly 60 minutes is enough; the form disables the button only below that.
  readouts_.minutes[0] = 60;
  ui_->Frame();
  EXPECT_FALSE(Disabled("Publish review"));

  // Back ends the form on the list of the same game.
  ASSERT_TRUE(ui_->Click("Back"));
  EXPECT_FALSE(state_.review_write_mode);
  EXPECT_TRUE(published_.empty());
  ui_->Frames(2);
  EXPECT_TRUE(ui_->Shows("Reading the reviews..."));
  EXPECT_EQ(state_.review_game, 0);
}

TEST_F(ReviewsScreen, SignInToReviewHandsOverToTheAccountScreen) {
  // Below 60 minutes the sign-in button would be disabled and the click would do nothing.
  readouts_.minutes[0] = 61;
  // Set beforehand so that the check below proves the click cleared it.
  state_.sign_up_mode = true;
  Open();
  ASSERT_TRUE(ui_->Click("Sign in to review"));
  EXPECT_TRUE(state_.account_request);
  EXPECT_FALSE(state_.sign_up_mode);
  EXPECT_TRUE(state_.return_to_reviews);
  EXPECT_EQ(ui_->OpenPopup(), "");
}

}  // namespace
