// The owner's project archive against the test relay: two PCs, each with a
// Documents folder of its own (LAUNCHER_DOCUMENTS).
#include "launcher/online/cloud/cloud_request_helpers.h"
#include "launcher/online/cloud_saves.h"
#include "launcher/online/cloud_sync/cloud_sync.h"
#include "launcher/online/cloud_sync/test_support/cloud_pc.h"

namespace {

using namespace cloudtest;

class ProjectSync : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(relay_.running());
    relay_.Reset();
    token_ = SignUpAt(relay_, "owner@example.com", "olive");
    Use(a_);
  }
  void TearDown() override { SetSession("", ""); }

  void Use(Pc& pc) {
    pc.Use();
    fs::create_directories(pc.shared() / L"Documents");
    fs::create_directories(pc.data());
    docs_.reset();  // puts back the old value first
    docs_ = std::make_unique<testrelay::ScopedEnv>(L"LAUNCHER_DOCUMENTS", (pc.shared() / L"Documents").c_str());
  }
  static fs::path Archive(Pc& pc) { return pc.shared() / L"Documents" / L"PelvaneBall.zip"; }
  static fs::path Other(Pc& pc) { return pc.shared() / L"Documents" / L"PelvaneBall (other device).zip"; }
  static fs::path BaseFile(Pc& pc) { return pc.data() / L"pelvaneball.txt"; }
  std::string Sync(Pc& pc) {
    Use(pc);
    CloudSetProjectStatus("(not set)");
    CloudSyncProject(token_);
    return CloudProjectStatusText();
  }
  std::string UpToDate(Pc& pc) { return "PelvaneBall is up to date: " + PathToUtf8(Archive(pc)); }
  int Requests(const std::string& line) const { return CountRequests(relay_, line); }

  testrelay::TestRelay relay_{"launcher_online_cloud_sync"};
  testrelay::ScopedEnv relay_env_{L"LAUNCHER_RELAY", WidenAscii(relay_.address()).c_str()};
  std::unique_ptr<testrelay::ScopedEnv> docs_;
  std::string token_;
  Pc a_;
  Pc b_;
};

TEST_F(ProjectSync, FollowsTheOwnerFromPcToPc) {
  EXPECT_EQ(Sync(a_), "There is no PelvaneBall yet");

  Put(Archive(a_), "zip v1");
  EXPECT_EQ(Sync(a_), UpToDate(a_));
  EXPECT_EQ(relay_.LastBody("/cloud/save"), "zip v1");  // as it is
  EXPECT_NE(relay_.LastHeaders("/cloud/save").find("X-Base: -"), std::string::npos);
  EXPECT_EQ(ReadFileBytes(BaseFile(a_)), Sha256Hex("zip v1") + "\n");
  EXPECT_EQ(Sync(a_), UpToDate(a_));
  EXPECT_EQ(Requests("PUT /cloud/save"), 1);

  // Changed here, the cloud at the base: sent with the cloud's hash as base.
  Put(Archive(a_), "zip v2");
  EXPECT_EQ(Sync(a_), UpToDate(a_));
  EXPECT_NE(relay_.LastHeaders("/cloud/save").find("X-Base: " + Sha256Hex("zip v1")), std::string::npos);

  // A second PC with an archive of its own and no base: the cloud's copy
  // comes beside it, and the base file stays absent.
  Put(Archive(b_), "zip from b");
  EXPECT_EQ(Sync(b_), "Another device made a new PelvaneBall too: see " + PathToUtf8(Other(b_)));
  EXPECT_EQ(ReadFileBytes(Other(b_)), "zip v2");
  EXPECT_EQ(ReadFileBytes(Archive(b_)), "zip from b");
  EXPECT_FALSE(fs::exists(BaseFile(b_)));

  // Deleted on B: the cloud's copy becomes the archive.
  fs::remove(Archive(b_));
  EXPECT_EQ(Sync(b_), UpToDate(b_));
  EXPECT_EQ(ReadFileBytes(Archive(b_)), "zip v2");
  EXPECT_EQ(ReadFileBytes(BaseFile(b_)), Sha256Hex("zip v2") + "\n");
  EXPECT_FALSE(fs::exists(Archive(b_).wstring() + L".new"));
}

TEST_F(ProjectSync, FailuresSayWhatWentWrong) {
  Put(Archive(a_), "zip");
  relay_.Fault("/cloud/save", "status", "method: PUT\nstatus: 409\n");
  EXPECT_EQ(Sync(a_), "PelvaneBall couldn't be sent (409)");
  EXPECT_EQ(Requests("PUT /cloud/save"), 1);  // no retry in the same call
  relay_.Fault("/cloud/save", "close", "method: PUT\n");
  EXPECT_EQ(Sync(a_), "PelvaneBall couldn't be sent (0)");

  // A 401 on the list: the session stays.
  relay_.Fault("/cloud", "status", "status: 401\n");
  EXPECT_EQ(Sync(a_), "PelvaneBall: the cloud can't be reached now");
  EXPECT_TRUE(IsSignedIn());
  relay_.Fault("/cloud", "status", "status: 503\n");
  EXPECT_EQ(Sync(a_), "PelvaneBall: the cloud can't be reached now");

  // The cloud gets it; B fetches bytes that don't match the listed hash.
  EXPECT_EQ(Sync(a_), UpToDate(a_));
  relay_.Fault("/cloud/save", "status", "method: GET\nstatus: 200\nbody: something else\n");
  EXPECT_EQ(Sync(b_), "PelvaneBall couldn't be fetched (200)");
  EXPECT_FALSE(fs::exists(Archive(b_)));
  EXPECT_FALSE(fs::exists(Archive(b_).wstring() + L".new"));
  relay_.Fault("/cloud/save", "status", "method: GET\nstatus: 500\n");
  EXPECT_EQ(Sync(b_), "PelvaneBall couldn't be fetched (500)");

  // No Documents folder to write into.
  Use(b_);
  const fs::path missing = b_.shared() / L"no such folder";
  testrelay::ScopedEnv docs(L"LAUNCHER_DOCUMENTS", missing.c_str());
  CloudSyncProject(token_);
  EXPECT_EQ(CloudProjectStatusText(), "PelvaneBall couldn't be written to " + PathToUtf8(missing));
}

TEST_F(ProjectSync, AnEmptyDocumentsSettingStillAsksTheList) {
  testrelay::ScopedEnv docs(L"LAUNCHER_DOCUMENTS", L"");
  CloudSyncProject(token_);
  EXPECT_EQ(CloudProjectStatusText(), "PelvaneBall: the cloud can't be reached now");
  EXPECT_EQ(Requests("GET /cloud"), 1);
}

TEST_F(ProjectSync, SizeLimitAndListLineLengths) {
  std::string archive(0x800000, 'p');
  Put(Archive(a_), archive);
  EXPECT_EQ(Sync(a_), UpToDate(a_));
  EXPECT_EQ(relay_.LastBody("/cloud/save").size(), 0x800000u);
  archive.push_back('q');
  Put(Archive(a_), archive);
  EXPECT_EQ(Sync(a_), "PelvaneBall is too big to send");
  EXPECT_EQ(Requests("PUT /cloud/save"), 1);

  // Lines ending in " project/PelvaneBall": 70 characters aren't taken, 71 are.
  fs::remove(Archive(b_));
  const std::string tail = " project/PelvaneBall";
  const std::string line70 = std::string(70 - tail.size(), 'h') + tail;
  const std::string line71 = "save " + std::string(71 - 5 - tail.size(), 'd') + tail;
  ASSERT_EQ(line70.size(), 70u);
  ASSERT_EQ(line71.size(), 71u);
  relay_.Fault("/cloud", "status", "status: 200\nbody: " + line70 + "\n");
  EXPECT_EQ(Sync(b_), "There is no PelvaneBall yet");
  relay_.Fault("/cloud", "status", "status: 200\nbody: " + line71 + "\n");
  relay_.Fault("/cloud/save", "status", "method: GET\nstatus: 404\n");
  EXPECT_EQ(Sync(b_), "PelvaneBall couldn't be fetched (404)");
}

}  // namespace
