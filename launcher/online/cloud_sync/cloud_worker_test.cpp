// The worker thread against the test relay. It runs for the life of the
// process, so one test walks through its cycles in order.
#include "launcher/online/cloud_saves.h"
#include "launcher/online/cloud_sync/cloud_sync.h"
#include "launcher/online/cloud_sync/game_check.h"
#include "launcher/online/cloud_sync/test_support/cloud_pc.h"
#include "tests/support/wait_until.h"

namespace {

using namespace cloudtest;
using testkit::WaitUntil;

class CloudWorkerCycles : public ::testing::Test {
 protected:
  int Requests(const std::string& line) const { return CountRequests(relay_, line); }
  bool StatusIs(const std::string& text) const {
    return WaitUntil([&] { return CloudStatusText() == text; }, 30000);
  }

  testrelay::TestRelay relay_{"launcher_online_cloud_worker"};
  testrelay::ScopedEnv relay_env_{L"LAUNCHER_RELAY", WidenAscii(relay_.address()).c_str()};
  Pc pc_;
};

TEST_F(CloudWorkerCycles, RequestsHoldOwnersAndChanges) {
  ASSERT_TRUE(relay_.running());
  relay_.Reset();
  SetGameProcessNamesForTest({L"cloud-worker-test-game.exe"});  // other tests run the hosts
  pc_.Use();
  testrelay::ScopedEnv docs(L"LAUNCHER_DOCUMENTS", pc_.shared().c_str());
  pc_.MakeProfile(0xE000BBBB00000002ULL);
  const std::string token = SignUpAt(relay_, "wen@example.com", "wen");
  CloudWriteState("wen", CloudState{2, {}});
  CloudSetProjectStatus("left from before");

  // The first cycle comes by itself; a player gets no project sync.
  CloudStartWorker();
  ASSERT_TRUE(StatusIs("Saves are in the cloud"));
  EXPECT_EQ(ReadFileBytes(CloudLastFilePath()), "wen\n");
  EXPECT_EQ(CloudProjectStatusText(), "");
  EXPECT_TRUE(CloudEnabled());
  CloudWaitIdle(30);
  EXPECT_EQ(Requests("GET /cloud\n"), 1);

  // A request during a cycle brings a second cycle after it.
  relay_.Fault("/cloud", "delay", "ms: 1500\n");
  CloudRequestSync();
  ASSERT_TRUE(WaitUntil([&] { return Requests("GET /cloud\n") == 2; }, 30000));
  CloudRequestSync();
  ASSERT_TRUE(WaitUntil([&] { return Requests("GET /cloud\n") == 3; }, 30000));
  CloudWaitIdle(30);
  EXPECT_EQ(Requests("GET /cloud\n"), 3);

  // Four passes that each see a change leave a problem.
  Put(SaveFolderPath(0xE000BBBB00000002ULL, "5A55094E/00000001/career") / L"c", "career");
  relay_.Fault("/cloud/save", "status", "method: PUT\nstatus: 409\n", 4);
  CloudRequestSync();
  ASSERT_TRUE(StatusIs("Cloud saves: still changing, trying again later"));
  EXPECT_TRUE(CloudHasProblem());
  EXPECT_EQ(Requests("PUT /cloud/save"), 4);
  CloudWaitIdle(30);

  // Under the hold a request is dropped; the release brings the cycle.
  CloudHold();
  CloudRequestSync();
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  EXPECT_EQ(Requests("GET /cloud\n"), 7);
  CloudRelease();
  ASSERT_TRUE(StatusIs("Saves are in the cloud"));
  EXPECT_EQ(Requests("PUT /cloud/save"), 5);

  // An owner's cycle syncs the project archive first.
  SetSession(token, "wen", "owner");
  CloudRequestSync();
  ASSERT_TRUE(WaitUntil([] { return CloudProjectStatusText() == "There is no PelvaneBall yet"; }, 30000));
  CloudWaitIdle(30);
  SetSession(token, "wen", "player");
  CloudRequestSync();
  ASSERT_TRUE(WaitUntil([] { return CloudProjectStatusText().empty(); }, 30000));

  // Switched off: no passes, and status and conflicts are emptied.
  CloudWaitIdle(30);
  CloudWriteState("wen", CloudState{1, {}});
  const int lists = Requests("GET /cloud\n");
  CloudRequestSync();
  ASSERT_TRUE(StatusIs(""));
  ASSERT_TRUE(WaitUntil([] { return !CloudEnabled(); }, 30000));
  EXPECT_EQ(Requests("GET /cloud\n"), lists);
  EXPECT_TRUE(CloudConflicts().empty());
  SetSession("", "");
}

}  // namespace
