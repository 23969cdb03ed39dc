// "Cloud saves" and "Which save?" opened by the frame itself, with the real
// cloud controls and state files in a data folder of the test's own.
#include "launcher/shell/ui/cloud_screens.h"

#include <gtest/gtest.h>

#include "launcher/online/account_store.h"
#include "launcher/online/cloud/cloud_state_file.h"
#include "launcher/online/cloud/cloud_worker_state.h"
#include "launcher/online/file_bytes.h"
#include "launcher/shell/ui/small_popups.h"
#include "launcher/shell/ui/test_support/account_frame.h"
#include "runtime/log/text_convert.h"

namespace {

// The two 64-character strings come back joined in the recorded choice, as the test with two
// conflicts checks.
CloudConflict Conflict(const std::string& key, const std::string& name, const std::string& local,
                       const std::string& cloud) {
  return CloudConflict{key, name, local, cloud, std::string(64, 'a'), std::string(64, 'b')};
}

// The conflict list and the account record are shared by the whole process, so they are reset
// around each test; otherwise one test's sign-in or conflicts would open popups in the next.
class CloudScreens : public ::testing::Test {
 protected:
  void SetUp() override { CloudSetConflicts({}); }
  void TearDown() override {
    CloudSetConflicts({});
    // AccountStoreLocked() gives access to the shared record, and AccountMutex() has to be held
    // while it is used.
    std::lock_guard<std::mutex> lock(AccountMutex());
    AccountStoreLocked() = AccountRecord{};
  }
  // A session in memory only, as a sign-in leaves it.
  void SignedInAs(const std::string& username) {
    // One lock spans the three writes, so that no other holder of the mutex sees a token without
    // its name.
    std::lock_guard<std::mutex> lock(AccountMutex());
    AccountStoreLocked().token = std::string(64, 'c');
    AccountStoreLocked().username = username;
    AccountStoreLocked().role = "player";
  }
  std::string Open() { return f_.ui().OpenPopup(); }

  AccountFrame f_;
};

// Both popups have a reason to open here: the setting is still unanswered and a conflict waits.
// The question must come first and the conflict only after the answer.
TEST_F(CloudScreens, TheQuestionComesBeforeAConflictAndYesSwitchesCloudSavesOn) {
  SignedInAs("Robin_9");
  std::filesystem::create_directories(f_.data());
  // The name of the account last synced, which differs from the one signed in and so brings up the
  // amber warning. The line break isn't part of the name shown.
  ASSERT_TRUE(WriteFileBytes(CloudLastFilePath(), "Sam_77\n"));
  CloudSetConflicts({Conflict("5A55094E/00000001/career", "VOSK Zevezira 12: Career", "2026-12-01 10:00",
                              "2026-12-02 11:30")});
  f_.frame.Frames(2);
  ASSERT_EQ(Open(), kCloudQuestionPopup);
  EXPECT_TRUE(f_.ui().Shows("Keep your saves in your account, Robin_9?"));
  EXPECT_TRUE(f_.ui().Shows("The saves on this PC were last synced with Sam_77's account. If you say yes, they are "
                            "copied to yours too."));
  EXPECT_EQ(f_.ui().FocusedLabel(), "Yes, keep them");
  // Sizes in the code are unscaled, so each expected value is multiplied by the frame's scale: the
  // popup is 660 * s wide.
  const float s = f_.frame.Scale();
  const RecordedItem* popup = f_.ui().Find(kCloudQuestionPopup);
  EXPECT_NEAR(popup->rect.GetWidth(), 660 * s, 0.01f);
  EXPECT_NEAR(popup->rect.GetHeight(), 400 * s, 0.01f);
  const RecordedItem* yes = f_.ui().Find("Yes, keep them");
  EXPECT_NEAR(yes->rect.Min.y, popup->rect.Max.y - 70 * s, 0.01f);
  EXPECT_NEAR(yes->rect.GetWidth(), 280 * s, 0.01f);
  EXPECT_NEAR(f_.ui().Find("No, only on this PC")->rect.GetWidth(), 280 * s, 0.01f);

  ASSERT_TRUE(f_.ui().Click("Yes, keep them"));
  // Yes is stored as 2 in the state and as "on=yes" in the account's file; the next test finds 1
  // and "on=no" for no.
  EXPECT_EQ(f_.state().cloud_setting, 2);
  EXPECT_EQ(ReadFileBytes(CloudStateFilePath("Robin_9")), "on=yes\n");
  // One frame is enough: the question is closed and the setting is no longer 0, so OpenWhenFree
  // goes on to the conflict.
  f_.frame.Frames(1);
  // Now the conflict.
  ASSERT_EQ(Open(), kConflictPopup);
  EXPECT_TRUE(f_.ui().Shows("VOSK Zevezira 12: Career"));
  EXPECT_TRUE(f_.ui().Shows("On this PC:  2026-12-01 10:00"));
  EXPECT_TRUE(f_.ui().Shows("In the cloud:  2026-12-02 11:30"));
  const std::string backups = WideToUtf8((f_.data() / L"cloud_backups").wstring());
  EXPECT_TRUE(f_.ui().Shows("Choosing the cloud's keeps this PC's version in " + backups)) << f_.ui().Text();
}

TEST_F(CloudScreens, NoKeepsTheSavesOnThisPcAndIsntAskedAgain) {
  SignedInAs("Robin_9");
  f_.frame.Frames(2);
  ASSERT_EQ(Open(), kCloudQuestionPopup);
  // No last-account file was written in this test, so there is no earlier account to warn about.
  EXPECT_FALSE(f_.ui().Shows("last synced with"));
  ASSERT_TRUE(f_.ui().Click("No, only on this PC"));
  EXPECT_EQ(f_.state().cloud_setting, 1);
  EXPECT_EQ(ReadFileBytes(CloudStateFilePath("Robin_9")), "on=no\n");
  // Further frames would ask again if the answer had not reached cloud_setting.
  f_.frame.Frames(3);
  EXPECT_EQ(Open(), "");
}

TEST_F(CloudScreens, TwoConflictsAreSettledOneAfterTheOtherWithoutClosing) {
  SignedInAs("Robin_9");
  // An answer of yes is stored beforehand, otherwise the account question would open instead of
  // the conflict.
  CloudWriteState("Robin_9", CloudState{2, {}});
  CloudSetConflicts({Conflict("5A55094E/00000001/career", "VOSK Zevezira 12: Career", "one", "two"),
                     Conflict("5A550864/00000001/roster", "Dravik KRL 12: Roster", "three", "four")});
  f_.frame.Frames(2);
  ASSERT_EQ(Open(), kConflictPopup);
  const float s = f_.frame.Scale();
  const RecordedItem* popup = f_.ui().Find(kConflictPopup);
  EXPECT_NEAR(popup->rect.GetWidth(), 720 * s, 0.01f);
  EXPECT_NEAR(f_.ui().Find("This PC's")->rect.Min.y, popup->rect.Max.y - 70 * s, 0.01f);
  EXPECT_NEAR(f_.ui().Find("The cloud's")->rect.GetWidth(), 200 * s, 0.01f);
  EXPECT_TRUE(f_.ui().Shows("VOSK Zevezira 12: Career"));
  ASSERT_TRUE(f_.ui().Click("This PC's"));
  // The choice takes the first entry off the list, and the next frame draws the new front entry in
  // the popup that is still open.
  f_.frame.Frames(1);
  EXPECT_EQ(Open(), kConflictPopup);
  EXPECT_TRUE(f_.ui().Shows("Dravik KRL 12: Roster"));
  EXPECT_TRUE(f_.ui().Shows("On this PC:  three"));
  ASSERT_TRUE(f_.ui().Click("The cloud's"));
  f_.frame.Frames(1);
  EXPECT_EQ(Open(), "");
  const auto choices = CloudChoices();
  ASSERT_EQ(choices.size(), 2u);
  // Each choice is stored under the conflict's key as a pair: the two 64-character strings joined,
  // 128 characters, and then 0 for this PC or 1 for the cloud.
  EXPECT_EQ(choices.at("5A55094E/00000001/career").second, 0);
  EXPECT_EQ(choices.at("5A550864/00000001/roster").second, 1);
  EXPECT_EQ(choices.at("5A550864/00000001/roster").first, std::string(64, 'a') + std::string(64, 'b'));
}

// Here no button is clicked. The popup has to notice the empty list itself, before it reads the
// first entry.
TEST_F(CloudScreens, AListThatEmptiesByItselfClosesTheConflictTheNextFrame) {
  SignedInAs("Robin_9");
  CloudWriteState("Robin_9", CloudState{2, {}});
  CloudSetConflicts({Conflict("5A55094E/00000001/career", "VOSK Zevezira 12: Career", "one", "two")});
  f_.frame.Frames(2);
  ASSERT_EQ(Open(), kConflictPopup);
  CloudSetConflicts({});  // another pass settled it
  f_.frame.Frames(1);
  EXPECT_EQ(Open(), "");
}

TEST_F(CloudScreens, NothingOpensWhileAGameRunsAnotherPopupIsOpenOrTheReviewsAreAskedFor) {
  SignedInAs("Robin_9");
  CloudSetConflicts({Conflict("5A55094E/00000001/career", "VOSK Zevezira 12: Career", "one", "two")});
  // Only the address is used, as a non-null process that stands for a running game.
  int game = 0;
  f_.state().process = &game;
  f_.frame.Frames(3);
  EXPECT_EQ(Open(), "");
  // Settings opened while the game ran: the question waits for them.
  f_.state().settings_request = true;
  f_.frame.Frames(1);
  // The game has ended, but the settings popup is open by now and still holds the question back.
  f_.state().process = nullptr;
  f_.frame.Frames(2);
  EXPECT_EQ(Open(), kSettingsPopup);
  ASSERT_TRUE(f_.ui().Click("Close"));
  // No frame has run since the click, so the question has had no chance to open yet.
  EXPECT_EQ(Open(), "");
  // The reviews asked for in the next frame open instead of the question.
  f_.state().reviews_request = true;
  // The request is set before the frame starts, so OpenWhenFree returns early and leaves the
  // screen to the reviews.
  f_.frame.Frames(1);
  EXPECT_TRUE(f_.ui().IsPopupOpen("##launcher", kReviewsPopup));
  EXPECT_FALSE(f_.ui().IsPopupOpen("##launcher", kCloudQuestionPopup));
  EXPECT_FALSE(f_.ui().IsPopupOpen("##launcher", kConflictPopup));
}

}  // namespace
