/*
 * Drives the cloud controls without a worker thread: the tests begin and end cycles themselves and
 * use CloudTakeRequest to see whether one was asked for. The controls keep their state in globals,
 * so the fixture resets part of it around each test and puts the data folder in a temporary place.
 * Time comes from a hand-moved clock, except in CloudWaitIdle, which waits in real time.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "launcher/online/account_store.h"
#include "launcher/online/cloud/cloud_state_file.h"
#include "launcher/online/cloud/cloud_worker_state.h"
#include "launcher/online/file_bytes.h"
#include "launcher/online/relay/test_support/test_relay.h"
#include "tests/support/run_program.h"

namespace {

constexpr int64_t kSecond = 1000000000LL;
// Starts above 0, because a pass ending at 0 would read as no pass yet. It isn't reset between
// tests, so they only add to it.
std::atomic<int64_t> g_now{1000 * kSecond};
int64_t TestClock() { return g_now.load(); }

void SetAccount(const std::string& token, const std::string& username) {
  // The store is reached through AccountStoreLocked, so the mutex is held for both writes.
  std::lock_guard<std::mutex> lock(AccountMutex());
  AccountStoreLocked().token = token;
  AccountStoreLocked().username = username;
}

class CloudControls : public ::testing::Test {
 protected:
  void SetUp() override {
    SetCloudClock(&TestClock);
    // Without this mark CloudRequestSync returns early and no test would see a request.
    CloudMarkWorkerStarted();
    // Called for its side effect: it clears a request left by an earlier test.
    CloudTakeRequest();
    CloudSetStatus("", false);
    CloudSetConflicts({});
    CloudStoreEnabled(false);
  }
  void TearDown() override {
    SetAccount("", "");
    CloudTakeRequest();
    CloudStoreEnabled(false);
    // Null puts the steady clock back for tests outside this fixture.
    SetCloudClock(nullptr);
  }
  // Must stay before env_, which reads its path when built. Members are destroyed in reverse, so
  // the variable goes before the folder.
  testkit::TempFolder data_;
  testrelay::ScopedEnv env_{L"LAUNCHER_DATA", data_.path().c_str()};
};

TEST_F(CloudControls, SettingFollowsTheAccount) {
  EXPECT_EQ(CloudSavesSetting(), 1);  // signed out
  // Signed out, this returns before it stores or asks for anything, hence no request and no file
  // with an empty name.
  CloudSetEnabled(true);
  EXPECT_FALSE(CloudTakeRequest());
  EXPECT_FALSE(std::filesystem::exists(data_.path() / L"cloud-.txt"));
  SetAccount(std::string(64, 't'), "Alice");
  EXPECT_EQ(CloudSavesSetting(), 0);  // never chosen
  CloudSetEnabled(true);
  EXPECT_EQ(CloudSavesSetting(), 2);
  EXPECT_TRUE(CloudEnabled());
  EXPECT_TRUE(CloudTakeRequest());
  // The account is "Alice", but the file name is in lower case.
  EXPECT_EQ(ReadFileBytes(data_.path() / L"cloud-alice.txt"), "on=yes\n");
  CloudSetEnabled(false);
  EXPECT_EQ(CloudSavesSetting(), 1);
  EXPECT_FALSE(CloudEnabled());
}

TEST_F(CloudControls, PreviousAccount) {
  EXPECT_EQ(CloudPreviousAccount(), "");
  // Mixed line ends check that the whole run is stripped, not just one.
  WriteFileBytes(data_.path() / L"cloud_last.txt", "alice\r\n\n");
  EXPECT_EQ(CloudPreviousAccount(), "alice");  // signed out: the recorded name
  SetAccount(std::string(64, 't'), "alice");
  EXPECT_EQ(CloudPreviousAccount(), "");
  SetAccount(std::string(64, 't'), "bob");
  EXPECT_EQ(CloudPreviousAccount(), "alice");
}

TEST_F(CloudControls, RequestIfIdleWaitsTwoMinutesAfterAPass) {
  CloudBeginCycle();
  CloudEndCycle(true);
  // The pause is 120 seconds: 119 is still too early, and the one second added below reaches it.
  g_now += 119 * kSecond;
  CloudRequestSyncIfIdle();
  EXPECT_FALSE(CloudTakeRequest());
  g_now += kSecond;
  CloudRequestSyncIfIdle();
  EXPECT_TRUE(CloudTakeRequest());
  CloudBeginCycle();  // a cycle runs: nothing
  g_now += 600 * kSecond;
  CloudRequestSyncIfIdle();
  EXPECT_FALSE(CloudTakeRequest());
  // The last pass is now 720 seconds old. Had this cycle counted as a pass, the next request would
  // be refused.
  CloudEndCycle(false);  // no pass: the last pass end stays
  CloudRequestSyncIfIdle();
  EXPECT_TRUE(CloudTakeRequest());
}

TEST_F(CloudControls, ShowsBusyForTwentySecondsUnlessSaving) {
  CloudStoreEnabled(true);
  CloudBeginCycle();
  EXPECT_TRUE(CloudShowsBusy());
  CloudSetStatus("Saving to the cloud...", false);
  EXPECT_FALSE(CloudShowsBusy());
  // Five bytes, so the length test fails before the prefix is compared.
  CloudSetStatus("Savin", false);  // shorter than "Saving"
  EXPECT_TRUE(CloudShowsBusy());
  g_now += 19 * kSecond;
  EXPECT_TRUE(CloudShowsBusy());
  // Exactly 20 seconds after the cycle began, where the limit is already reached.
  g_now += kSecond;
  EXPECT_FALSE(CloudShowsBusy());
  CloudEndCycle(true);
  CloudStoreEnabled(false);
  // Restarts the 20 seconds, so the switched-off flag alone explains the result.
  CloudBeginCycle();
  EXPECT_FALSE(CloudShowsBusy());  // cloud saves off
  CloudEndCycle(false);
}

TEST_F(CloudControls, ChoosingDropsTheSaveAndAsksForACycle) {
  const std::string a(64, 'a'), b(64, 'b'), c(64, 'c');
  // K1 is listed twice with different hashes, to show that one answer removes both entries.
  CloudSetConflicts({{"K1", "one", "t1", "t2", a, b}, {"K2", "two", "t1", "t2", b, c}, {"K1", "one", "t1", "t2", c, a}});
  std::vector<CloudConflict> list = CloudConflicts();
  ASSERT_EQ(list.size(), 3u);
  list[0].Choose(1);
  std::vector<CloudConflict> left = CloudConflicts();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].key, "K2");
  EXPECT_TRUE(CloudTakeRequest());
  auto choices = CloudChoices();
  // The hashes come from the entry that was answered, a + b, not from the second K1 entry.
  EXPECT_EQ(choices.at("K1"), std::make_pair(a + b, 1));
  left[0].Choose(0);
  EXPECT_TRUE(CloudConflicts().empty());
  EXPECT_EQ(CloudChoices().at("K2"), std::make_pair(b + c, 0));
}

TEST_F(CloudControls, HoldAndRelease) {
  CloudHold();
  EXPECT_TRUE(CloudHoldSet());
  EXPECT_FALSE(CloudTakeRequest());
  CloudRelease();
  EXPECT_FALSE(CloudHoldSet());
  EXPECT_TRUE(CloudTakeRequest());
}

TEST_F(CloudControls, WaitIdleReturnsWhenOffOrAfterTheLimit) {
  CloudRequestSync();
  CloudWaitIdle(15);  // off: at once
  CloudStoreEnabled(true);
  CloudWaitIdle(0);  // no wait
  // Takes a real second, since nothing here clears the request.
  CloudWaitIdle(1);  // a request nobody serves: the limit ends it
  EXPECT_TRUE(CloudTakeRequest());
  // The request was just taken and no cycle runs, so the condition holds before any waiting.
  CloudWaitIdle(60);  // idle: at once
}

TEST_F(CloudControls, StatusAfterAFailedRequest) {
  struct Case {
    uint32_t status;
    std::string answer, text;
    bool problem;
  } cases[] = {
      {0, "x", "Cloud saves: no connection", true},
      {404, "", "Cloud saves aren't available right now", true},
      {503, "", "Cloud saves aren't available right now", true},
      {413, "", "A save is too big for the cloud", true},
      {429, "", "Cloud saves: too many uploads today", true},
      {507, "", "Your cloud storage is full", true},
      {500, std::string(100, 'z'), "Cloud saves: a problem (500 " + std::string(60, 'z') + ")", true},
      {400, "bad", "Cloud saves: a problem (400 bad)", true},
      {418, "", "Cloud saves: a problem (418 )", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    CloudStatusForHttp(c.status, c.answer);
    EXPECT_EQ(CloudStatusText(), c.text);
    EXPECT_EQ(CloudHasProblem(), c.problem);
  }
  SetAccount(std::string(64, 't'), "alice");
  // The last row left a problem text, so the empty status shows that 401 replaces it.
  CloudStatusForHttp(401, "signed out");
  EXPECT_EQ(CloudStatusText(), "");
  EXPECT_FALSE(CloudHasProblem());
  EXPECT_FALSE(IsSignedIn());
  CloudSetProjectStatus("Project archive: up to date");
  EXPECT_EQ(CloudProjectStatusText(), "Project archive: up to date");
}

}  // namespace
