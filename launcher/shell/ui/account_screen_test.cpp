// "Your account" with the real account client against the test relay.
#include "launcher/shell/ui/account_screen.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "launcher/online/account_store.h"
#include "launcher/online/cloud/cloud_state_file.h"
#include "launcher/online/cloud/cloud_worker_state.h"
#include "launcher/shell/ui/cloud_screens.h"
#include "launcher/shell/ui/small_popups.h"
#include "launcher/shell/ui/test_support/account_frame.h"

namespace {

const char kEmail[] = "robin@example.com";
// Nine characters with a capital, digits and a symbol, so it keeps all three password rules.
const char kPassword[] = "Goal2day!";

template <size_t N>
bool AllZero(const std::array<char, N>& buffer) {
  // Looks at the whole array, because a buffer that reads as an empty string could still hold the
  // rest of a password behind its first NUL.
  return std::all_of(buffer.begin(), buffer.end(), [](char c) { return c == 0; });
}

class AccountScreen : public ::testing::Test {
 protected:
  // Goes through the request flag, as the launcher does, so the opening's own resets are part of
  // each test. The assertion leaves this helper only, not the calling test.
  void Open(bool sign_up) {
    f_.state().account_request = true;
    f_.state().sign_up_mode = sign_up;
    f_.frame.Frames(2);
    ASSERT_EQ(f_.ui().OpenPopup(), kAccountPopup);
  }
  bool Disabled(const std::string& label) {
    const RecordedItem* item = f_.ui().Find(label);
    EXPECT_NE(item, nullptr) << label;
    // A missing item counts as disabled to avoid a null pointer; the expectation above has already
    // failed the test by then.
    return item == nullptr || item->disabled;
  }
  // Enter in the entry: nothing starts and the relay sees no such request.
  void EnterSendsNothing(size_t entry, const std::string& request) {
    // Empty text adds nothing and is used here to move to the entry before Enter is pressed.
    f_.TypeInto(entry, "");
    f_.ui().Key(ImGuiKey_Enter);
    f_.frame.Frames(2);
    // Idle also shows that no earlier request is still running or waiting to be acknowledged, so
    // callers must start from an idle service.
    EXPECT_EQ(AccountState(), RequestState::Idle);
    EXPECT_EQ(f_.RelayLog(request), "");
  }
  // Where text begins in the last frame's text; npos when it isn't there.
  size_t At(const std::string& text) { return f_.ui().Text().find(text); }
  AccountForm& form() { return AccountFormBuffers(); }

  AccountFrame f_;
};

// Walks one form from empty to accepted: the username lacks a capital at first, everything else is
// right, and neither the button nor Enter may send it. Only then is the username corrected.
TEST_F(AccountScreen, SignUpRulesKeepABadFormFromBeingSentAndAGoodOneSignsUp) {
  Open(true);
  const float s = f_.frame.Scale();
  EXPECT_NEAR(f_.ui().Find(kAccountPopup)->rect.GetHeight(), 640 * s, 0.01f);
  EXPECT_TRUE(f_.ui().Shows("Create your account"));
  // Empty passwords are not "the same".
  EXPECT_NE(At("-  Both passwords are the same"), std::string::npos) << f_.ui().Text();
  // The e-mail entry has the focus, and every entry starts 190 units in.
  ASSERT_EQ(f_.Entries().size(), 4u);
  EXPECT_EQ(f_.ActiveEntry(), 0);
  for (const RecordedItem* entry : f_.Entries()) {
    EXPECT_NEAR(entry->rect.Min.x - f_.ui().Find(kAccountPopup)->rect.Min.x, 190 * s, 0.01f);
  }
  f_.ui().Type("robin@example.com");
  EXPECT_STREQ(form().email.data(), "robin@example.com");
  // Tab goes on to the next entry, past the keyboard button.
  f_.ui().Key(ImGuiKey_Tab);
  // The index counts text entries alone, so 1 is the username.
  EXPECT_EQ(f_.ActiveEntry(), 1);

  f_.TypeInto(1, "alice123");
  f_.TypeInto(2, kPassword);
  f_.TypeInto(3, kPassword);
  // Letters and digits keep the first username rule, but there is no capital.
  const size_t first = At("+  6 to 15 letters, numbers or _, starting with a letter");
  // The password has a rule with the same words, but its capital makes that line start with "+". A
  // "-" line can therefore only belong to the username.
  const size_t capital = At("-  A capital letter");
  ASSERT_NE(first, std::string::npos) << f_.ui().Text();
  ASSERT_NE(capital, std::string::npos) << f_.ui().Text();
  // The order of the lines shows which entry they belong to: both username rules come before the
  // first password rule.
  EXPECT_LT(first, capital);
  EXPECT_LT(capital, At("+  6 characters or more"));
  EXPECT_NE(At("+  A number or a symbol"), std::string::npos);
  EXPECT_NE(At("+  Both passwords are the same"), std::string::npos);
  EXPECT_TRUE(Disabled("Sign up###submit"));
  // The click must be delivered although the button is disabled; the idle state and empty log
  // checked next cover this click as well as Enter.
  ASSERT_TRUE(f_.ui().Click("Sign up###submit"));
  // Enter in the last entry doesn't send it either.
  EnterSendsNothing(3, "POST /account/signup");

  // A capital letter makes the form whole.
  f_.TypeInto(1, "");
  // Eight presses remove the eight characters of "alice123".
  for (int i = 0; i < 8; ++i) f_.ui().Key(ImGuiKey_Backspace);
  f_.ui().Type("Alice123");
  EXPECT_STREQ(form().username.data(), "Alice123");
  // The button's state is recorded while drawing, so a frame is needed before it is looked up.
  f_.frame.Frames(1);
  EXPECT_FALSE(Disabled("Sign up###submit"));
  ASSERT_TRUE(f_.ui().Click("Sign up###submit"));
  EXPECT_EQ(f_.FramesUntilIdle(), RequestState::Done) << AccountMessage();
  f_.frame.Frames(2);
  // The search covers all posts under the account path, so an exact match means that a single
  // sign-up was sent and nothing else.
  EXPECT_EQ(f_.RelayLog("POST /account/"), "POST /account/signup\n");
  EXPECT_NE(f_.relay.LastBody("/account/signup").find("username: Alice123\n"), std::string::npos);
  EXPECT_EQ(f_.state().footer_message, "Signed in as Alice123.");
  // FinishOperation empties all four buffers after a success, the email and username included.
  EXPECT_TRUE(AllZero(form().password));
  EXPECT_TRUE(AllZero(form().password_again));
  EXPECT_TRUE(AllZero(form().email));
  EXPECT_TRUE(AllZero(form().username));
  // The new account never chose: the cloud question follows at once.
  EXPECT_EQ(f_.ui().OpenPopup(), kCloudQuestionPopup);
  EXPECT_TRUE(f_.ui().Shows("Keep your saves in your account, Alice123?"));
}

// Enter is tried twice in the same entry, first with an address that breaks the rule and then with
// a whole one, so validity alone makes the difference.
TEST_F(AccountScreen, EnterInTheEmailEntrySendsOnlyAValidSignInForm) {
  f_.MakeAccount(kEmail, "Robin_9", kPassword);
  Open(false);
  EXPECT_NEAR(f_.ui().Find(kAccountPopup)->rect.GetHeight(), 400 * f_.frame.Scale(), 0.01f);
  ASSERT_EQ(f_.Entries().size(), 2u);
  f_.ui().Type("robin@example");  // into the focused e-mail entry: no dot after the at sign
  f_.TypeInto(1, kPassword);
  EXPECT_TRUE(Disabled("Sign in###submit"));
  EnterSendsNothing(0, "POST /account/signin");

  f_.TypeInto(0, ".com");
  EXPECT_FALSE(Disabled("Sign in###submit"));
  f_.ui().Key(ImGuiKey_Enter);
  EXPECT_EQ(f_.FramesUntilIdle(), RequestState::Done) << AccountMessage();
  f_.frame.Frames(2);
  // One line in the log: the first Enter left no trace.
  EXPECT_EQ(f_.RelayLog("POST /account/signin"), "POST /account/signin\n");
  EXPECT_EQ(f_.state().footer_message, "Signed in as Robin_9.");
  EXPECT_EQ(f_.state().account_name, "Robin_9");
}

TEST_F(AccountScreen, SwitchingFormsEmptiesBothPasswordsAndKeepsTheEmail) {
  Open(true);
  f_.ui().Type(kEmail);
  // Two different texts, so each password buffer has something of its own to be emptied.
  f_.TypeInto(2, "first one");
  f_.TypeInto(3, "second one");
  ASSERT_TRUE(f_.ui().Click("I have an account"));
  EXPECT_FALSE(f_.state().sign_up_mode);
  EXPECT_TRUE(AllZero(form().password));
  EXPECT_TRUE(AllZero(form().password_again));
  EXPECT_STREQ(form().email.data(), kEmail);
  f_.frame.Frames(1);
  EXPECT_NE(f_.ui().Find("Sign in###submit"), nullptr);
  // The sign-in form has just the email and the password; the username and the repeated password
  // are gone.
  EXPECT_EQ(f_.Entries().size(), 2u);

  // In this form the password is entry 1, where the sign-up form has it as entry 2.
  f_.TypeInto(1, "typed again");
  ASSERT_TRUE(f_.ui().Click("Create an account"));
  EXPECT_TRUE(f_.state().sign_up_mode);
  EXPECT_TRUE(AllZero(form().password));
  EXPECT_STREQ(form().email.data(), kEmail);
  f_.frame.Frames(2);
  // The height follows the mode, from 400 units for sign-in back to 640 for sign-up.
  EXPECT_NEAR(f_.ui().Find(kAccountPopup)->rect.GetHeight(), 640 * f_.frame.Scale(), 0.01f);
  // The new form's first entry takes the focus.
  EXPECT_EQ(f_.ActiveEntry(), 0);

  // Cancel closes, and the next opening zeroes what was typed meanwhile.
  f_.TypeInto(2, "left behind");
  ASSERT_TRUE(f_.ui().Click("Cancel"));
  EXPECT_EQ(f_.ui().OpenPopup(), "");
  // Cancel has already zeroed the password here, before any new opening.
  EXPECT_TRUE(AllZero(form().password));
}

TEST_F(AccountScreen, AFailedSignInShowsTheRelaysMessageAndKeepsTheEntries) {
  f_.MakeAccount(kEmail, "Robin_9", kPassword);
  Open(false);
  f_.ui().Type(kEmail);
  // Not empty, which is all the sign-in form asks for, so it is the relay that refuses it.
  f_.TypeInto(1, "Wrong1!");
  ASSERT_TRUE(f_.ui().Click("Sign in###submit"));
  EXPECT_EQ(f_.FramesUntilIdle(), RequestState::Failed);
  f_.frame.Frames(1);
  EXPECT_TRUE(f_.ui().Shows("That e-mail and password don't match.")) << f_.ui().Text();
  EXPECT_EQ(f_.ui().OpenPopup(), kAccountPopup);
  EXPECT_STREQ(form().email.data(), kEmail);
  // The sign-in path wipes its own copy and leaves the entry as typed, so the user can correct it.
  EXPECT_STREQ(form().password.data(), "Wrong1!");
  EXPECT_FALSE(IsSignedIn());

  // The relay busy for a moment: everything is disabled meanwhile.
  f_.relay.Fault("/account/signin", "delay", "ms: 1500\n");
  // The kept entries are sent again without typing, with the relay's answer held back for 1500 ms
  // so that the next frame is drawn while the request is busy.
  ASSERT_TRUE(f_.ui().Click("Sign in###submit"));
  f_.frame.Frames(1);
  // The caption changes while the button's identity stays the same, so it is looked up by its new
  // words.
  EXPECT_TRUE(f_.ui().Find("One moment...") != nullptr);
  EXPECT_TRUE(Disabled("One moment..."));
  EXPECT_TRUE(Disabled("Cancel"));
  EXPECT_TRUE(Disabled("Create an account"));
  for (const RecordedItem* entry : f_.Entries()) EXPECT_TRUE(entry->disabled);
  // The delay changes nothing about the answer: the password is still wrong.
  EXPECT_EQ(f_.FramesUntilIdle(), RequestState::Failed);
}

// Covers the three ways a deletion must not happen, with an empty password, by Enter and with a
// wrong password, before the right one removes the account.
TEST_F(AccountScreen, DeleteForGoodNeedsThePasswordAndAWrongOneIsRefused) {
  f_.MakeAccount(kEmail, "Robin_9", kPassword);
  CloudWriteState("Robin_9", CloudState{1, {}});  // no cloud question in between
  // Signs in through the service directly, with the popup closed, so the finished state stays
  // until the opening resets it.
  SignIn(kEmail, kPassword);
  ASSERT_EQ(f_.FramesUntilIdle(), RequestState::Done);
  f_.frame.Frames(1);
  Open(false);
  EXPECT_EQ(AccountState(), RequestState::Idle);  // the opening reset it
  EXPECT_TRUE(f_.ui().Shows("Robin_9"));
  EXPECT_TRUE(f_.ui().Shows("Reviews show this name, and online play will use it."));
  EXPECT_NEAR(f_.ui().Find(kAccountPopup)->rect.GetHeight(), 400 * f_.frame.Scale(), 0.01f);

  ASSERT_TRUE(f_.ui().Click("Delete account"));
  f_.frame.Frames(1);
  EXPECT_TRUE(f_.state().account_delete_mode);
  EXPECT_TRUE(f_.ui().Shows("This deletes your account, your reviews and your cloud saves for good."));
  EXPECT_TRUE(Disabled("Delete for good"));
  ASSERT_TRUE(f_.ui().Click("Delete for good"));
  // With an empty password the button is disabled, and the click leaves no request in the log.
  EXPECT_EQ(f_.RelayLog("POST /account/delete"), "");
  ASSERT_EQ(f_.Entries().size(), 1u);
  // Enter in the password entry sends nothing.
  f_.TypeInto(0, "Wrong1!");
  // The entry now holds a password, so it is the missing Enter handling that stops the request,
  // not the empty-password check.
  f_.ui().Key(ImGuiKey_Enter);
  f_.frame.Frames(1);
  EXPECT_EQ(f_.RelayLog("POST /account/delete"), "");
  EXPECT_FALSE(Disabled("Delete for good"));
  ASSERT_TRUE(f_.ui().Click("Delete for good"));
  EXPECT_TRUE(AllZero(form().password));  // zeroed once handed over
  EXPECT_EQ(f_.FramesUntilIdle(), RequestState::Failed);
  f_.frame.Frames(1);
  EXPECT_TRUE(f_.ui().Shows("That isn't the password.")) << f_.ui().Text();
  // A refusal leaves the user signed in and in delete mode, so another attempt needs just the
  // password.
  EXPECT_TRUE(f_.state().account_delete_mode);
  EXPECT_TRUE(IsSignedIn());

  // The entry was emptied when the first attempt was handed over, so this doesn't add to the wrong
  // password.
  f_.TypeInto(0, kPassword);
  ASSERT_TRUE(f_.ui().Click("Delete for good"));
  EXPECT_EQ(f_.FramesUntilIdle(), RequestState::Done);
  f_.frame.Frames(2);
  EXPECT_EQ(f_.state().footer_message, "Your account was deleted.");
  EXPECT_EQ(f_.ui().OpenPopup(), "");
  EXPECT_FALSE(f_.state().account_delete_mode);
  // The relay held one account, and its list is now empty.
  EXPECT_EQ(f_.relay.Accounts(), "");
}

TEST_F(AccountScreen, ASignInStartedFromTheReviewsReopensThem) {
  f_.MakeAccount(kEmail, "Robin_9", kPassword);
  // Set before the opening, which must leave it alone for the sign-in to find it at the end.
  f_.state().return_to_reviews = true;
  Open(false);
  f_.ui().Type(kEmail);
  f_.TypeInto(1, kPassword);
  f_.ui().Key(ImGuiKey_Enter);
  EXPECT_EQ(f_.FramesUntilIdle(), RequestState::Done) << AccountMessage();
  f_.frame.Frames(1);
  // Asked for by name under the launcher's window, to tell the reopened reviews from the account
  // popup.
  EXPECT_TRUE(f_.ui().IsPopupOpen("##launcher", kReviewsPopup));
  EXPECT_FALSE(f_.ui().IsPopupOpen("##launcher", kAccountPopup));
  EXPECT_FALSE(f_.state().return_to_reviews);
  // Already false: the request set at the end of the sign-in was used up by opening the reviews.
  EXPECT_FALSE(f_.state().reviews_request);
}

TEST_F(AccountScreen, SignedInViewSwitchesCloudSavesAndSignsOut) {
  f_.MakeAccount(kEmail, "Robin_9", kPassword);
  f_.relay.SetRole(kEmail, "owner");
  // Stored as on before signing in, so the sign-in takes the setting over and the box starts out
  // ticked.
  CloudWriteState("Robin_9", CloudState{2, {}});
  SignIn(kEmail, kPassword);
  ASSERT_EQ(f_.FramesUntilIdle(), RequestState::Done);
  f_.frame.Frames(1);
  ASSERT_EQ(f_.state().cloud_setting, 2);
  CloudSetProjectStatus("Project files are up to date");
  Open(false);
  EXPECT_TRUE(f_.ui().Shows("Owner of this launcher. You can remove any review."));
  EXPECT_TRUE(f_.ui().Shows("Project files are up to date"));
  ASSERT_TRUE(f_.ui().Click("Delete account"));
  f_.frame.Frames(1);
  // The project status and the cloud switch belong to the normal view, and delete mode replaces
  // both.
  EXPECT_FALSE(f_.ui().Shows("Project files are up to date"));
  EXPECT_EQ(f_.ui().Find("Keep my saves in my account (cloud saves)"), nullptr);
  ASSERT_TRUE(f_.ui().Click("Back"));
  f_.frame.Frames(1);
  EXPECT_FALSE(f_.state().account_delete_mode);
  CloudSetProjectStatus("");
  ASSERT_TRUE(f_.ui().Click("Keep my saves in my account (cloud saves)"));
  // The setting goes from 2 to 1 and back to 2. The launcher's state and the stored file are both
  // checked, as the screen must not change one without the other.
  EXPECT_EQ(f_.state().cloud_setting, 1);
  EXPECT_EQ(CloudReadState("Robin_9").on, 1);
  ASSERT_TRUE(f_.ui().Click("Keep my saves in my account (cloud saves)"));
  EXPECT_EQ(f_.state().cloud_setting, 2);
  EXPECT_EQ(CloudReadState("Robin_9").on, 2);
  ASSERT_TRUE(f_.ui().Click("Sign out"));
  EXPECT_EQ(f_.ui().OpenPopup(), "");
  EXPECT_FALSE(IsSignedIn());
  f_.frame.Frames(1);
  // The name in the launcher's state is checked after one more frame has followed the sign-out.
  EXPECT_EQ(f_.state().account_name, "");
}

}  // namespace
