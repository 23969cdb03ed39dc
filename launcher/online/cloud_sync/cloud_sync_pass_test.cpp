// Passes against the test relay that CTest starts for this program: two PCs
// as two data folders, each with its shared folder above it.
#include <zstd.h>

#include <thread>

#include "launcher/online/bundles/save_bundle.h"
#include "launcher/online/cloud/cloud_request_helpers.h"
#include "launcher/online/cloud_saves.h"
#include "launcher/online/cloud_sync/cloud_sync.h"
#include "launcher/online/cloud_sync/game_check.h"
#include "launcher/online/cloud_sync/test_support/cloud_pc.h"
#include "services/profile_format/hex_text.h"
#include "services/profile_format/package_meta.h"
#include "tests/support/wait_until.h"

namespace {

using namespace cloudtest;

constexpr uint64_t kXuidA = 0xE000AAAA00000001ULL;
const std::string kCareer = "5A55094E/00000001/career";
const std::string kRoster = "5A55094E/00000001/roster";
const std::string kUser = "pat";
const wchar_t kGameName[] = L"cloud-pass-test-game.exe";

// The stand-in host copied into folder as name and started (for 60 s).
PROCESS_INFORMATION StartStandIn(const fs::path& folder, const wchar_t* name) {
  const fs::path host = folder / name;
  fs::copy_file(testkit::TestProgramFolder() / L"launcher_standin_host.exe", host,
                fs::copy_options::overwrite_existing);
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi{};
  // The child gets a copy of this process's environment, since CreateProcessW is given no block of
  // its own. The variable is therefore set just before the start and removed right after it, so
  // that later children don't inherit it.
  SetEnvironmentVariableW(L"GV_STANDIN_SLEEP_MS", L"60000");
  // The quotes keep a path with blanks together as one argument. The string isn't const because
  // CreateProcessW may write into the command line it is given.
  std::wstring command = L"\"" + host.wstring() + L"\"";
  const BOOL started =
      CreateProcessW(host.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &si, &pi);
  SetEnvironmentVariableW(L"GV_STANDIN_SLEEP_MS", nullptr);
  EXPECT_TRUE(started);
  // The caller owns both handles in pi and hands them to Stop.
  return pi;
}

// Ends the process and closes both handles. TerminateProcess returns before the process is gone,
// so the wait (at most 10 s) keeps a following GameProcessRunning from still finding it in the
// list.
void Stop(PROCESS_INFORMATION& pi) {
  TerminateProcess(pi.hProcess, 0);
  WaitForSingleObject(pi.hProcess, 10000);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
}

// The same seed gives the same bytes. Each byte is taken from the top of a 32-bit linear
// congruential generator, because its low bits repeat quickly: with an odd factor and an odd
// addend the lowest bit just flips at every step.
std::string RandomBytes(size_t n, uint32_t seed) {
  std::string s(n, '\0');
  for (char& c : s) {
    seed = seed * 1664525u + 1013904223u;
    c = static_cast<char>(seed >> 24);
  }
  return s;
}

// Gives each test a reset relay, one signed-up user and two PCs, of which only A starts with a
// profile. The code under test takes no PC as an argument, so the helpers that touch a PC's saves
// or state call Use() first. A test that calls SaveFolderPath or CloudReadState directly must do
// so itself, or it gets the PC used last.
class CloudPass : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(relay_.running()) << "no test relay: relay\\launcher_online_cloud_sync.port is missing";
    relay_.Reset();
    // Other tests start the host programs on this machine meanwhile.
    SetGameProcessNamesForTest({kGameName});
    token_ = SignUpAt(relay_, "pat@example.com", kUser);
    // Conflicts and status live outside the fixture, so what an earlier test left is cleared here.
    CloudSetConflicts({});
    CloudSetStatus("", false);
    for (Pc* pc : {&a_, &b_}) {
      pc->Use();
      // State 2 is the only one the worker counts as switched on. The empty map means that no save
      // has a base yet.
      CloudWriteState(kUser, CloudState{2, {}});
    }
    a_.MakeProfile(kXuidA);
    a_.Use();
  }
  // Runs after a failed test too, so a hold, a session or process names set by one test don't
  // reach the next.
  void TearDown() override {
    CloudRelease();
    SetSession("", "");
    SetGameProcessNamesForTest({});
  }

  // One pass on pc; its result, with again in *again.
  bool Pass(Pc& pc, bool* again = nullptr) {
    pc.Use();
    bool changed = false;
    const bool ok = CloudSyncPass(kUser, token_, changed);
    if (again) *again = changed;
    return ok;
  }
  // The local profile of pc (after a pass made one).
  uint64_t Xuid(Pc& pc) {
    LocalProfile profile;
    // Copying each wide character into a char is enough here, as the profile folders are named
    // with hex digits.
    EXPECT_TRUE(FindLocalProfile(pc.shared() / L"profiles", [](const std::wstring& w) {
      return std::string(w.begin(), w.end());
    }, profile));
    return profile.xuid;
  }
  void PutSave(Pc& pc, const std::string& key, const fs::path& file, const std::string& data) {
    pc.Use();
    Put(SaveFolderPath(Xuid(pc), key) / file, data);
  }
  std::string SaveFile(Pc& pc, const std::string& key, const fs::path& file) {
    pc.Use();
    return ReadFileBytes(SaveFolderPath(Xuid(pc), key) / file);
  }
  // The hash recorded for key at the last sync on pc, or "" if there is none. Tests compare with
  // "" to show that no base was recorded or that it was dropped.
  std::string Base(Pc& pc, const std::string& key) {
    pc.Use();
    const CloudState state = CloudReadState(kUser);
    const auto it = state.base.find(key);
    return it == state.base.end() ? "" : it->second;
  }
  int Requests(const std::string& line) const { return CountRequests(relay_, line); }
  // Files named name anywhere in pc's backups holding data.
  size_t BackedUp(Pc& pc, const fs::path& name, const std::string& data) const {
    std::error_code ec;
    size_t n = 0;
    // The error_code overloads don't throw: a PC without a backups folder sets ec, the loop
    // doesn't run and the count is 0.
    for (auto it = fs::recursive_directory_iterator(pc.data() / L"cloud_backups", ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
      if (it->path().filename() == name && ReadFileBytes(it->path()) == data) ++n;
    }
    return n;
  }

  testrelay::TestRelay relay_{"launcher_online_cloud_sync"};
  // Must stay below relay_: members are built in the order of their declaration, and this one
  // reads the relay's address.
  testrelay::ScopedEnv relay_env_{L"LAUNCHER_RELAY", WidenAscii(relay_.address()).c_str()};
  std::string token_;
  Pc a_;
  Pc b_;
};

// Walks one save through upload, download and two conflicts, first taking the cloud's copy and
// then keeping the local one. The steps build on each other: each conflict needs both PCs to have
// the same base before both change the save.
TEST_F(CloudPass, TwoPcsUploadDownloadConflictAndBothChoices) {
  PutSave(a_, kCareer, L"career.sav", "career v1");
  Put(MetaFilePath(SaveFolderPath(kXuidA, kCareer)), "display_name=Season Two Career\r\n");
  PutSave(a_, kRoster, L"roster.sav", "roster v1");
  bool again = true;
  ASSERT_TRUE(Pass(a_, &again)) << CloudStatusText();
  EXPECT_FALSE(again);
  EXPECT_EQ(CloudStatusText(), "Saves are in the cloud");
  EXPECT_EQ(Requests("PUT /cloud/save"), 2);
  // A base is a SHA-256 in hex, so 64 characters.
  EXPECT_EQ(Base(a_, kCareer).size(), 64u);

  // B has no profile and no saves: it makes a profile and downloads both.
  ASSERT_TRUE(Pass(b_)) << CloudStatusText();
  const uint64_t xuid_b = Xuid(b_);
  // The top 16 bits of a new XUID are E000; the rest is random, so B's differs from A's.
  EXPECT_EQ(xuid_b >> 48, 0xE000u);
  EXPECT_NE(xuid_b, kXuidA);
  EXPECT_EQ(ReadFileBytes(b_.shared() / L"profiles" / fs::path(HexUpper(xuid_b, 16)) / L"profile.ini"),
            std::string("# Local profile shared by recompiled Xbox 360 games. The gamertag may be edited (15 "
                        "characters).\nxuid=") + HexUpper(xuid_b, 16) + "\ngamertag=Player\n");
  EXPECT_EQ(SaveFile(b_, kCareer, L"career.sav"), "career v1");
  EXPECT_EQ(SaveFile(b_, kRoster, L"roster.sav"), "roster v1");
  // Equal bases are what let a later pass see which side has changed since the last sync.
  EXPECT_EQ(Base(b_, kCareer), Base(a_, kCareer));

  // Both change the career: A first, B then sees a conflict.
  PutSave(a_, kCareer, L"career.sav", "career A2");
  // Only A differs from the common base here, so its copy is uploaded without a question.
  ASSERT_TRUE(Pass(a_));
  PutSave(b_, kCareer, L"career.sav", "career B2");
  // A conflict doesn't fail the pass: it returns true, and the open question shows in the status
  // and in CloudHasProblem.
  ASSERT_TRUE(Pass(b_));
  EXPECT_EQ(CloudStatusText(), "Cloud saves need your choice");
  EXPECT_TRUE(CloudHasProblem());
  std::vector<CloudConflict> conflicts = CloudConflicts();
  ASSERT_EQ(conflicts.size(), 1u);
  EXPECT_EQ(conflicts[0].key, kCareer);
  EXPECT_EQ(conflicts[0].name, "VOSK Zevezira 12: Season Two Career");
  // B's files stay as they are until a choice is made.
  EXPECT_EQ(SaveFile(b_, kCareer, L"career.sav"), "career B2");

  // B takes the cloud's copy: A's version, B's kept in B's backups.
  conflicts[0].Choose(1);
  // Choose only records the answer; this pass carries it out, and the replaced copy goes to the
  // backups first.
  ASSERT_TRUE(Pass(b_)) << CloudStatusText();
  EXPECT_EQ(SaveFile(b_, kCareer, L"career.sav"), "career A2");
  EXPECT_EQ(BackedUp(b_, L"career.sav", "career B2"), 1u);
  EXPECT_TRUE(CloudConflicts().empty());
  EXPECT_EQ(CloudStatusText(), "Saves are in the cloud");

  // Both change it again; now B keeps its own: uploaded, and A downloads it
  // with A's old version in A's backups.
  PutSave(a_, kCareer, L"career.sav", "career A3");
  ASSERT_TRUE(Pass(a_));
  PutSave(b_, kCareer, L"career.sav", "career B3");
  ASSERT_TRUE(Pass(b_));
  conflicts = CloudConflicts();
  ASSERT_EQ(conflicts.size(), 1u);
  // Choice 0 keeps this PC's copy, choice 1 takes the cloud's.
  conflicts[0].Choose(0);
  ASSERT_TRUE(Pass(b_));
  EXPECT_EQ(SaveFile(b_, kCareer, L"career.sav"), "career B3");
  ASSERT_TRUE(Pass(a_)) << CloudStatusText();
  // A had A3 uploaded before; the cloud now holds B3 with A3 as its base on A.
  EXPECT_EQ(SaveFile(a_, kCareer, L"career.sav"), "career B3");
  EXPECT_EQ(BackedUp(a_, L"career.sav", "career A3"), 1u);
  EXPECT_EQ(Base(a_, kCareer), Base(b_, kCareer));
}

// Covers a deletion going up from A and down to B, then a PC that has lost all its saves. What
// tells the cases apart is whether other saves are still there: A deletes the roster while the
// career remains, but an empty content folder counts as a loss and not as a wish to delete.
TEST_F(CloudPass, DeletionsBothWaysAndAFreshPcNeverDeletes) {
  PutSave(a_, kCareer, L"career.sav", "career");
  PutSave(a_, kRoster, L"roster.sav", "roster");
  ASSERT_TRUE(Pass(a_));
  ASSERT_TRUE(Pass(b_));

  // Row 10: deleted on A, so it is deleted in the cloud.
  a_.Use();
  fs::remove_all(SaveFolderPath(kXuidA, kRoster));
  ASSERT_TRUE(Pass(a_));
  EXPECT_EQ(Requests("DELETE /cloud/save"), 1);
  // The base goes with the save; a hash left behind would make the roster look like one that was
  // synced and then deleted.
  EXPECT_EQ(Base(a_, kRoster), "");
  // Row 8: B's unchanged copy goes to B's backups.
  ASSERT_TRUE(Pass(b_));
  b_.Use();
  EXPECT_FALSE(fs::exists(SaveFolderPath(Xuid(b_), kRoster)));
  EXPECT_EQ(BackedUp(b_, L"roster.sav", "roster"), 1u);
  EXPECT_EQ(Base(b_, kRoster), "");
  EXPECT_EQ(SaveFile(b_, kCareer, L"career.sav"), "career");

  // A PC whose saves are all gone (bases still recorded) downloads them
  // again instead of deleting them in the cloud.
  a_.Use();
  fs::remove_all(a_.shared() / L"content");
  ASSERT_TRUE(Pass(a_));
  // Still the one DELETE from the roster above.
  EXPECT_EQ(Requests("DELETE /cloud/save"), 1);
  EXPECT_EQ(SaveFile(a_, kCareer, L"career.sav"), "career");
}

// For PROFILE- saves changed on both sides the newer copy wins without a conflict, and the local
// one wins a tie.
TEST_F(CloudPass, ProfileSavesFollowTheNewerSide) {
  const std::string key = "5A55094E/00000001/PROFILE-main";
  PutSave(a_, key, L"p.bin", "A1");
  ASSERT_TRUE(Pass(a_));
  ASSERT_TRUE(Pass(b_));
  struct Case {
    // Added to the time of B's local save to get the cloud's. In round 2 the cloud is 1000 ahead,
    // so B ends with "A2"; in round 3 the times are equal, so B keeps "B3".
    int64_t cloud_minus_local;
    const char* expected_on_b;
  } cases[] = {{1000, "A"}, {0, "B"}};
  int round = 2;
  for (const Case& c : cases) {
    const std::string a_text = "A" + std::to_string(round);
    const std::string b_text = "B" + std::to_string(round);
    PutSave(a_, key, L"p.bin", a_text);
    ASSERT_TRUE(Pass(a_));
    PutSave(b_, key, L"p.bin", b_text);
    b_.Use();
    // Read after B's write and before the pass, so the cloud's time can be set relative to exactly
    // this save, whatever the clock says.
    const int64_t local = SaveNewestTime(Xuid(b_), key);
    uint32_t status = 0;
    relay_.Control("POST", "/_test/cloud_time",
                   "email: pat@example.com\nkey: " + key + "\ntime: " + std::to_string(local + c.cloud_minus_local) + "\n",
                   &status);
    ASSERT_EQ(status, 200u);
    ASSERT_TRUE(Pass(b_)) << CloudStatusText();
    EXPECT_TRUE(CloudConflicts().empty());
    EXPECT_EQ(SaveFile(b_, key, L"p.bin"), std::string(c.expected_on_b) + std::to_string(round)) << c.cloud_minus_local;
    ++round;
  }
  // Without a base on B the cloud's copy is taken.
  PutSave(a_, key, L"p.bin", "A9");
  ASSERT_TRUE(Pass(a_));
  PutSave(b_, key, L"p.bin", "B9");
  // B9 was written after A9, yet A9 wins: with no base, the times don't decide.
  CloudUpdateState(kUser, [](CloudState& s) { s.base.clear(); });
  ASSERT_TRUE(Pass(b_));
  EXPECT_EQ(SaveFile(b_, key, L"p.bin"), "A9");
}

// A choice holds only for the copies it was made about. B picks the cloud's copy while it has B2,
// then writes B3; applying the choice now would replace data the user was never asked about, so
// the pass asks again.
TEST_F(CloudPass, AnOlderChoiceGivesANewConflict) {
  PutSave(a_, kCareer, L"c", "1");
  ASSERT_TRUE(Pass(a_));
  ASSERT_TRUE(Pass(b_));
  PutSave(a_, kCareer, L"c", "A2");
  ASSERT_TRUE(Pass(a_));
  PutSave(b_, kCareer, L"c", "B2");
  ASSERT_TRUE(Pass(b_));
  ASSERT_EQ(CloudConflicts().size(), 1u);
  // The choice outlives this temporary copy of the list, as it is recorded outside the conflict
  // object.
  CloudConflicts()[0].Choose(1);
  PutSave(b_, kCareer, L"c", "B3");  // B changed again before the next pass
  ASSERT_TRUE(Pass(b_));
  ASSERT_EQ(CloudConflicts().size(), 1u);
  EXPECT_EQ(SaveFile(b_, kCareer, L"c"), "B3");
}

TEST_F(CloudPass, KeyWithABlankAndTheCloudDeletionMark) {
  const std::string key = "5A55094E/00000001/my career";
  PutSave(a_, key, L"c", "x");
  ASSERT_TRUE(Pass(a_));
  ASSERT_TRUE(Pass(b_));
  EXPECT_EQ(SaveFile(b_, key, L"c"), "x");
  // The last request for a save is B's download. The blank in the key goes into the header as %20.
  EXPECT_NE(relay_.LastHeaders("/cloud/save").find("X-Save: 5A55094E/00000001/my%20career"), std::string::npos);
}

TEST_F(CloudPass, TooBigSavesAfterTheOtherKeys) {
  // Random bytes don't compress: over 8 MiB after zstd.
  PutSave(a_, "5A55094E/00000001/aaa-big", L"big.bin", RandomBytes(0x800000 + 64, 7));
  PutSave(a_, kRoster, L"r", "roster");
  ASSERT_FALSE(Pass(a_));
  EXPECT_EQ(CloudStatusText(), "A save is too big for the cloud");
  EXPECT_TRUE(CloudHasProblem());
  // The one upload is the roster; the big save is turned down before anything is sent.
  EXPECT_EQ(Requests("PUT /cloud/save"), 1);
  EXPECT_EQ(Base(a_, kRoster).size(), 64u);
  EXPECT_EQ(Base(a_, "5A55094E/00000001/aaa-big"), "");
}

TEST_F(CloudPass, ASaveOverTheBundleLimitIsLeftAlone) {
  PutSave(a_, kCareer, L"c", "small");
  ASSERT_TRUE(Pass(a_));
  const std::string base = Base(a_, kCareer);
  // Over 64 MiB: no bundle, but the save is there: neither deleted in the
  // cloud nor downloaded over.
  a_.Use();
  // A run of one letter compresses to very little, so what is exceeded here is the limit on the
  // content and not the one on the compressed size.
  std::string big(kMaxBundleContent + 1, 'z');
  PutSave(a_, kCareer, L"huge.bin", big);
  big.clear();
  ASSERT_FALSE(Pass(a_));
  EXPECT_EQ(CloudStatusText(), "A save is too big for the cloud");
  EXPECT_EQ(Requests("DELETE /cloud/save"), 0);
  EXPECT_EQ(Requests("GET /cloud/save"), 0);
  // The old base stays, so once the huge file is gone the save counts as unchanged again.
  EXPECT_EQ(Base(a_, kCareer), base);
  EXPECT_EQ(SaveFile(a_, kCareer, L"c"), "small");
  a_.Use();
  fs::remove(SaveFolderPath(kXuidA, kCareer) / L"huge.bin");
}

TEST_F(CloudPass, InterruptedDownloadsLeaveTheSave) {
  PutSave(a_, kCareer, L"c", "v1");
  ASSERT_TRUE(Pass(a_));
  ASSERT_TRUE(Pass(b_));
  PutSave(a_, kCareer, L"c", "v2");
  ASSERT_TRUE(Pass(a_));
  for (const char* kind : {"cut", "hang"}) {
    // Only GETs are hit, and one fault serves one request, so each round of the loop sets its own.
    relay_.Fault("/cloud/save", kind, "method: GET\nms: 30000\n");
    EXPECT_FALSE(Pass(b_)) << kind;
    EXPECT_EQ(CloudStatusText(), "Cloud saves: no connection") << kind;
    EXPECT_EQ(SaveFile(b_, kCareer, L"c"), "v1") << kind;
  }
  // A bad frame sets again and leaves the save.
  relay_.Fault("/cloud/save", "status", "method: GET\nstatus: 200\nbody: not zstd\n");
  bool again = false;
  // An unreadable body isn't a lost connection: the pass ends normally and asks for another one,
  // which then gets the real bundle.
  EXPECT_TRUE(Pass(b_, &again));
  EXPECT_TRUE(again);
  EXPECT_EQ(SaveFile(b_, kCareer, L"c"), "v1");
  EXPECT_TRUE(Pass(b_));
  EXPECT_EQ(SaveFile(b_, kCareer, L"c"), "v2");
}

TEST_F(CloudPass, InterruptedUploadIsTriedAgain) {
  PutSave(a_, kCareer, L"c", "v1");
  relay_.Fault("/cloud/save", "close", "method: PUT\n");
  EXPECT_FALSE(Pass(a_));
  EXPECT_EQ(CloudStatusText(), "Cloud saves: no connection");
  // The base is recorded only after the relay has accepted the upload. Recorded earlier, it would
  // make the save look synced and v1 would never be sent.
  EXPECT_EQ(Base(a_, kCareer), "");
  bool again = false;
  relay_.Fault("/cloud/save", "status", "method: PUT\nstatus: 409\n");
  // A 409 means that the cloud's copy isn't what the upload expected, so the pass succeeds but
  // wants to run again with a new list.
  EXPECT_TRUE(Pass(a_, &again));
  EXPECT_TRUE(again);
  EXPECT_EQ(Base(a_, kCareer), "");
  EXPECT_TRUE(Pass(a_, &again));
  EXPECT_FALSE(again);
  EXPECT_EQ(Base(a_, kCareer).size(), 64u);
  // The relay got "-" as the base and the bundle's hash.
  const std::string headers = relay_.LastHeaders("/cloud/save");
  EXPECT_NE(headers.find("X-Base: -"), std::string::npos) << headers;
  EXPECT_NE(headers.find("X-Hash: " + Base(a_, kCareer)), std::string::npos) << headers;
}

TEST_F(CloudPass, ListAnswersThatEndThePass) {
  relay_.Fault("/cloud", "garbage");
  EXPECT_FALSE(Pass(a_));
  EXPECT_TRUE(CloudHasProblem());
  EXPECT_FALSE(CloudStatusText().empty());

  relay_.Fault("/cloud", "status", "status: 200\nbody: <html>hello</html>\n");
  EXPECT_FALSE(Pass(a_));
  EXPECT_EQ(CloudStatusText(), "Cloud saves: a problem (200 unreadable)");

  relay_.Fault("/cloud", "status", "status: 401\n");
  // A 401 ends the session: the user is signed out and the status emptied, with no problem shown.
  EXPECT_FALSE(Pass(a_));
  EXPECT_EQ(CloudStatusText(), "");
  EXPECT_FALSE(CloudHasProblem());
  EXPECT_FALSE(IsSignedIn());

  // The 401 above dropped the session, so it is set again for the quota case.
  SetSession(token_, kUser);
  relay_.Control("POST", "/_test/quota", "bytes: 10\n");
  PutSave(a_, kCareer, L"c", "a save bigger than ten bytes");
  EXPECT_FALSE(Pass(a_));
  EXPECT_EQ(CloudStatusText(), "Your cloud storage is full");
}

TEST_F(CloudPass, ARunningGameOrTheHoldWaits) {
  PutSave(a_, kCareer, L"c", "v1");
  // The host programs' own names, in any case (more of them may run).
  SetGameProcessNamesForTest({});
  // Upper case on purpose: the list holds "vosk12.exe", and the comparison ignores case.
  PROCESS_INFORMATION vosk = StartStandIn(a_.shared(), L"VOSK12.exe");
  EXPECT_TRUE(GameProcessRunning());
  Stop(vosk);
  SetGameProcessNamesForTest({kGameName});
  EXPECT_FALSE(GameProcessRunning());

  PROCESS_INFORMATION game = StartStandIn(a_.shared(), kGameName);
  // Waiting for a game returns false, which ends the worker's cycle, but it isn't shown as a
  // problem.
  EXPECT_FALSE(Pass(a_));
  Stop(game);
  EXPECT_EQ(CloudStatusText(), "Cloud saves wait for the game to close");
  EXPECT_FALSE(CloudHasProblem());
  EXPECT_EQ(Requests("PUT /cloud/save"), 0);

  // The hold set during the first upload stops the pass before the next key.
  PutSave(a_, kRoster, L"r", "roster");
  // Keeps the first upload open for 3 s, time enough for the thread to see it in the relay's log
  // and set the hold.
  relay_.Fault("/cloud/save", "delay", "method: PUT\nms: 3000\n");
  std::thread hold([this] {
    // The relay has the first upload (it logs a request before its delay).
    testkit::WaitUntil([this] { return Requests("PUT /cloud/save") >= 1; }, 15000);
    CloudHold();
  });
  bool again = false;
  EXPECT_TRUE(Pass(a_, &again));
  hold.join();
  EXPECT_TRUE(again);
  EXPECT_EQ(Requests("PUT /cloud/save"), 1);
  CloudRelease();
  EXPECT_TRUE(Pass(a_, &again));
  EXPECT_FALSE(again);
  // One more upload than before: the second pass sends only the save that the hold kept back.
  EXPECT_EQ(Requests("PUT /cloud/save"), 2) << relay_.Log();
}

TEST_F(CloudPass, AGameStartedMidPassKeepsItsSaves) {
  PutSave(a_, kCareer, L"c", "v1");
  PutSave(a_, kRoster, L"r", "r1");
  ASSERT_TRUE(Pass(a_));
  ASSERT_TRUE(Pass(b_));
  PutSave(a_, kCareer, L"c", "v2");
  // With career changed and roster deleted on A, B's next pass has both a download and a deletion
  // to do, and the game must stop both.
  a_.Use();
  fs::remove_all(SaveFolderPath(kXuidA, kRoster));
  ASSERT_TRUE(Pass(a_));
  // A game starts (not through the launcher: no hold) while B fetches.
  relay_.Fault("/cloud/save", "delay", "method: GET\nms: 2000\n");
  PROCESS_INFORMATION game{};
  std::thread start([&] {
    // After 300 ms the pass is past its first check for a game, while the delayed answer still has
    // well over a second to go. The game thus appears between that check and the replacing of
    // files.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    game = StartStandIn(b_.shared(), kGameName);
  });
  bool again = false;
  Pass(b_, &again);
  // The thread writes game, so it must be joined before Stop reads it.
  start.join();
  EXPECT_TRUE(again);
  EXPECT_EQ(CloudStatusText(), "Cloud saves wait for the game to close");
  EXPECT_EQ(SaveFile(b_, kCareer, L"c"), "v1");
  EXPECT_EQ(SaveFile(b_, kRoster, L"r"), "r1");  // nor deleted
  Stop(game);
  ASSERT_TRUE(Pass(b_));
  EXPECT_EQ(SaveFile(b_, kCareer, L"c"), "v2");
  b_.Use();
  EXPECT_FALSE(fs::exists(SaveFolderPath(Xuid(b_), kRoster)));
}

TEST_F(CloudPass, SwitchedOffDuringThePassEndsIt) {
  PutSave(a_, kCareer, L"c", "c");
  PutSave(a_, kRoster, L"r", "r");
  relay_.Fault("/cloud/save", "delay", "method: PUT\nms: 1500\n");
  std::thread off([] {
    // Falls inside the first upload, which the relay holds for 1500 ms.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    CloudUpdateState(kUser, [](CloudState& s) { s.on = 1; });
  });
  EXPECT_FALSE(Pass(a_));
  off.join();
  EXPECT_EQ(Requests("PUT /cloud/save"), 1);
  const CloudState state = CloudReadState(kUser);
  // The pass records a base after the switch was changed. It must update the state and not write
  // back the one it read at its start, or the cloud would be on again.
  EXPECT_EQ(state.on, 1);
  // The upload under way is finished and its base kept; the second save is never started.
  EXPECT_EQ(state.base.size(), 1u);
}

}  // namespace
