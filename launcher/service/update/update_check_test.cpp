// The update check against the loopback HTTPS release host and against a
// local release folder. launcher_update_check_main and _silent (the script
// update_test/update_check_test.sh) make the signed fixtures and start the
// host; run without them these tests skip.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "launcher/service/update/release_fetch.h"
#include "launcher/service/update/release_signature.h"
#include "launcher/service/update/release_source.h"
#include "launcher/service/update/self_update.h"
#include "launcher/service/update/update_state.h"
#include "launcher/shell/folders/environment.h"
#include "launcher/shell/test_support/scoped_env.h"
#include "runtime/log/text_convert.h"
#include "tests/support/run_program.h"

namespace {

// An unset variable and an empty one both come back as "", so callers test with empty() alone.
std::string Env(const char* name) { return EnvText(name).value_or(""); }

// What a check or a download left behind, read from the process-wide update state once the worker
// has ended.
struct CheckResult {
  UpdateState state;
  std::string message;
  UpdateSnapshot snapshot;
};

// Runs one check with version.txt holding `version` (none when empty) and
// waits for the worker to end.
CheckResult Check(const std::string& base, const std::string& version = "0.7.7",
                  const std::filesystem::path* folder = nullptr) {
  // This folder lives until the function returns, after the wait, so the worker has an install
  // folder to read for the whole check. It goes unused when the caller passes a folder.
  testkit::TempFolder install;
  const std::filesystem::path& where = folder ? *folder : install.path();
  if (!version.empty()) testkit::WriteWholeFile(where / L"version.txt", version + "\r\n");
  // The source and the key are process-wide, so they are set before the start; otherwise the
  // worker could run with those of the previous test.
  SetReleaseSourceForTests(base, Env("GV_TEST_RELEASE_KEY"));
  StartUpdateCheck(where);
  // A worker that hangs ends the wait after 150 seconds. The state returned is then still
  // Checking, so the caller's expectation fails instead of the test blocking.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(150);
  // This works because the state is already Checking when StartUpdateCheck returns. If the worker
  // set it later, the loop could end at once with the previous check's result.
  while (CurrentUpdateState() == UpdateState::Checking && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return {CurrentUpdateState(), UpdateMessage(), TakeUpdateSnapshot()};
}

std::string Host(const char* port_variable, const std::string& release_case) {
  return "https://localhost:" + Env(port_variable) + "/" + release_case;
}

class ReleaseHost : public testing::Test {
 protected:
  // A skip in SetUp keeps the test body from running, so the tests of this fixture needn't look
  // for the host themselves.
  void SetUp() override {
    if (Env("GV_RELEASE_HOST_PORT").empty()) GTEST_SKIP() << "needs the release host of update_check_test.sh";
  }
  std::string Case(const std::string& release_case) { return Host("GV_RELEASE_HOST_PORT", release_case); }
};

// One text covers a refused connection, an HTTP error and a signature that is missing while its
// manifest exists.
const char kOffline[] = "Couldn't check for updates (offline?).";
const char kRejected[] = "The update didn't pass its signature check, so it was ignored.";

TEST_F(ReleaseHost, NewerReleaseIsOffered) {
  const CheckResult r = Check(Case("newer"));
  EXPECT_EQ(r.state, UpdateState::Available);
  EXPECT_EQ(r.message, "Version 0.8.0 is available.");
  EXPECT_EQ(r.snapshot.current_version, "0.7.7");
  EXPECT_EQ(r.snapshot.new_version, "0.8.0");
  // ASSERT rather than EXPECT, because the next lines index both entries.
  ASSERT_EQ(r.snapshot.files.size(), 2u);
  EXPECT_EQ(r.snapshot.files[0].name, "launcher.exe");
  EXPECT_EQ(r.snapshot.files[1].name, "game_data.bin");
  // The release's game_data.bin is "data of 0.8.0" and a newline: 13 + 1 = 14 bytes.
  EXPECT_EQ(r.snapshot.files[1].size, 14u);

  const std::string log = testkit::ReadWholeFile(Utf8ToWide(Env("GV_RELEASE_HOST_LOG")));
  // The agent name after the path matters: without it, the request for manifest.txt.sig would
  // satisfy this search too.
  EXPECT_NE(log.find("GET /newer/releases/latest/download/manifest.txt OstrelLauncher"), std::string::npos)
      << log;
  EXPECT_NE(log.find("GET /newer/releases/latest/download/manifest.txt.sig OstrelLauncher"), std::string::npos)
      << log;
}

TEST_F(ReleaseHost, ReplayedOrEqualReleaseIsCurrent) {
  // "noversion" has to stay last, since the expectation after the loop reads the snapshot that the
  // final check left.
  for (const char* release_case : {"older", "equal", "noversion"}) {
    const CheckResult r = Check(Case(release_case));
    EXPECT_EQ(r.state, UpdateState::Current) << release_case;
    EXPECT_EQ(r.message, "Up to date (version 0.7.7).") << release_case;
  }
  EXPECT_EQ(TakeUpdateSnapshot().new_version, "");  // the manifest without a version line
}

TEST_F(ReleaseHost, BadSignaturesAreRejectedAndKeepTheOfferedRelease) {
  for (const char* release_case :
       {"tampered", "otherkey", "sig63", "sig65", "sigoversized", "manifestoversized", "manifesttruncated"}) {
    // Each round first puts the 0.8.0 offer back into the shared state, so the snapshot
    // expectations below show that a rejected check leaves an earlier offer in place.
    ASSERT_EQ(Check(Case("newer")).state, UpdateState::Available);
    const CheckResult r = Check(Case(release_case), "0.7.6");
    EXPECT_EQ(r.state, UpdateState::Rejected) << release_case;
    EXPECT_EQ(r.message, kRejected) << release_case;
    EXPECT_EQ(r.snapshot.new_version, "0.8.0") << release_case;
    EXPECT_EQ(r.snapshot.files.size(), 2u) << release_case;
  }
}

TEST_F(ReleaseHost, TheKeyIsASetting) {
  // The manifest signed with the other key verifies once that key is set.
  const std::string other = Env("GV_TEST_OTHER_RELEASE_KEY");
  // 64 key bytes in base64 take 22 groups of 4 characters, which makes 88 with the padding.
  ASSERT_EQ(other.size(), 88u);
  SetReleaseSourceForTests(Case("otherkey"), other);
  testkit::TempFolder install;
  testkit::WriteWholeFile(install.path() / L"version.txt", "0.7.7\n");
  // The test starts the check itself because Check() would set the usual release key again.
  StartUpdateCheck(install.path());
  while (CurrentUpdateState() == UpdateState::Checking) Sleep(20);
  EXPECT_EQ(CurrentUpdateState(), UpdateState::Available);
  // The key outlives this test, so the usual one is put back for whatever runs next in the
  // process.
  SetReleaseSourceForTests("", Env("GV_TEST_RELEASE_KEY"));
  EXPECT_EQ(ReleaseKey(), Env("GV_TEST_RELEASE_KEY"));
}

TEST_F(ReleaseHost, UnreachableOrBrokenHostsFail) {
  // These are whole base addresses instead of case names, because the last two use other ports. A
  // missing signature (404) counts as a failure here, unlike the missing manifest below.
  const std::string cases[] = {
      Case("sig404"),    Case("sig500"), Case("siggarbage"), Case("sigclosed"), Case("manifest500"),
      Host("GV_RELEASE_HOST_REFUSED_PORT", "newer"), Host("GV_RELEASE_HOST_UNTRUSTED_PORT", "newer"),
  };
  for (const std::string& base : cases) {
    const CheckResult r = Check(base);
    EXPECT_EQ(r.state, UpdateState::Failed) << base;
    EXPECT_EQ(r.message, kOffline) << base;
  }
  // A host without a manifest is a normal answer: nothing has been released, so the state is
  // Current and not Failed.
  const CheckResult none = Check(Case("nomanifest"));
  EXPECT_EQ(none.state, UpdateState::Current);
  EXPECT_EQ(none.message, "No releases yet.");
}

TEST_F(ReleaseHost, DamagedListsAndUnsafeVersionsChangeNothing) {
  // The offer made here is what the loop expects to find unchanged after each damaged list.
  ASSERT_EQ(Check(Case("newer")).state, UpdateState::Available);
  for (const char* release_case : {"damaged", "unsafe"}) {
    testkit::TempFolder install;
    // The folder is passed in so that it still exists after Check() returns and its contents can
    // be listed.
    const CheckResult r = Check(Case(release_case), "0.7.6", &install.path());
    EXPECT_EQ(r.state, UpdateState::Failed) << release_case;
    EXPECT_EQ(r.message, "The update's file list is damaged.") << release_case;
    EXPECT_EQ(r.snapshot.new_version, "0.8.0") << release_case;
    size_t entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(install.path())) {
      EXPECT_EQ(entry.path().filename(), L"version.txt");
      ++entries;
    }
    // The name check in the loop would also pass for an empty folder; the count shows that
    // version.txt is still there and that nothing was added.
    EXPECT_EQ(entries, 1u);
  }
}

TEST_F(ReleaseHost, ChecksAreRefusedWhileOneRuns) {
  // A check in flight against the host: a second start changes nothing.
  testkit::TempFolder first, second;
  testkit::WriteWholeFile(first.path() / L"version.txt", "0.7.7\n");
  SetReleaseSourceForTests(Case("newer"), Env("GV_TEST_RELEASE_KEY"));
  // Check() can't be used here, as it waits for the end, and the second start has to fall inside
  // the first check.
  StartUpdateCheck(first.path());
  ASSERT_EQ(CurrentUpdateState(), UpdateState::Checking);
  StartUpdateCheck(second.path());  // no version.txt: would say "Development copy"
  EXPECT_EQ(UpdateMessage(), "Checking for updates...");
  // The folder is shared state too: a second start that got through would have replaced it with
  // the other path.
  EXPECT_EQ(TakeUpdateSnapshot().install_folder, first.path());
  while (CurrentUpdateState() == UpdateState::Checking) Sleep(20);
  EXPECT_EQ(CurrentUpdateState(), UpdateState::Available);
}

TEST_F(ReleaseHost, DevelopmentCopySendsNothing) {
  const CheckResult r = Check(Case("devprobe"), "");
  EXPECT_EQ(r.state, UpdateState::Current);
  EXPECT_EQ(r.message, "Development copy: updates are off.");
  // The version becomes a folder name under "update" when files are staged, so one with path
  // separators is treated like a missing version.txt.
  const CheckResult odd = Check(Case("devprobe"), "..\\..\\x");  // a version that can't name a folder
  EXPECT_EQ(odd.message, "Development copy: updates are off.");
  // The search below expects to find nothing, so a request that was sent late gets 200 ms to reach
  // the log first.
  Sleep(200);
  const std::string log = testkit::ReadWholeFile(Utf8ToWide(Env("GV_RELEASE_HOST_LOG")));
  EXPECT_EQ(log.find("/devprobe/"), std::string::npos) << log;
}

TEST_F(ReleaseHost, FileFetchStopsOneBytePastItsSize) {
  testkit::TempFolder target;
  const std::filesystem::path staged = target.path() / L"manifest.txt";
  SetReleaseSourceForTests(Case("manifestoversized"), "");
  // With a cap of 10, 11 bytes are written and the status is still 200. The extra byte lets a
  // caller tell a file that is too long from one that fits exactly.
  EXPECT_EQ(FetchReleaseFile("", "manifest.txt", nullptr, &staged, 10, 10), 200);
  EXPECT_EQ(std::filesystem::file_size(staged), 11u);
  // A versioned path; an answer other than 200 creates no target.
  const std::filesystem::path missing = target.path() / L"missing.bin";
  EXPECT_EQ(FetchReleaseFile("0.8.0", "missing.bin", nullptr, &missing, 5, 5), 404);
  EXPECT_FALSE(std::filesystem::exists(missing));
  const std::string log = testkit::ReadWholeFile(Utf8ToWide(Env("GV_RELEASE_HOST_LOG")));
  EXPECT_NE(log.find("GET /manifestoversized/releases/download/v0.8.0/missing.bin OstrelLauncher"),
            std::string::npos);
}

// Checks the case, then downloads from the host what differs.
CheckResult CheckAndDownload(const std::string& base, const std::filesystem::path& install) {
  // The result is dropped because the state is read again at the end. An outcome other than
  // Available skips the download and is returned as it is.
  Check(base, "0.7.7", &install);
  if (CurrentUpdateState() == UpdateState::Available) {
    // The download takes no arguments: it works from the release that the check just stored.
    StartUpdateDownload();
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(150);
    while (CurrentUpdateState() == UpdateState::Downloading && std::chrono::steady_clock::now() < give_up) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  return {CurrentUpdateState(), UpdateMessage(), TakeUpdateSnapshot()};
}

TEST_F(ReleaseHost, DownloadFetchesOnlyWhatDiffers) {
  testkit::TempFolder install;
  // Both builds of launcher.exe are 21 bytes long, so the sizes can't show the difference; the
  // contents have to be compared.
  testkit::WriteWholeFile(install.path() / L"launcher.exe", "launcher build 0.7.7\n");
  testkit::WriteWholeFile(install.path() / L"game_data.bin", "data of 0.8.0\n");  // already the release's
  const CheckResult r = CheckAndDownload(Case("newer"), install.path());
  EXPECT_EQ(r.state, UpdateState::Ready) << r.message;
  // Progress reaches exactly 1 although one of the two listed files was never fetched.
  EXPECT_EQ(UpdateProgress(), 1.0f);
  EXPECT_EQ(testkit::ReadWholeFile(install.path() / L"update" / L"0.8.0" / L"launcher.exe"),
            "launcher build 0.8.0\n");
  EXPECT_FALSE(std::filesystem::exists(install.path() / L"update" / L"0.8.0" / L"game_data.bin"));
  const std::string log = testkit::ReadWholeFile(Utf8ToWide(Env("GV_RELEASE_HOST_LOG")));
  EXPECT_NE(log.find("GET /newer/releases/download/v0.8.0/launcher.exe OstrelLauncher"), std::string::npos);
  EXPECT_EQ(log.find("/newer/releases/download/v0.8.0/game_data.bin"), std::string::npos);

  // Inside this test the struct hides the fixture's Case(), which is why the loop calls it through
  // this->.
  struct Case {
    const char* release_case;
    const char* message;
  } failures[] = {
      {"dl500", "Downloading launcher.exe failed."},
      {"dlwrong", "Downloading launcher.exe failed (it didn't match the release)."},
  };
  for (const Case& c : failures) {
    // A fresh folder for each failure, so that launcher.exe staged by the good download above
    // can't be mistaken for a leftover of this one.
    testkit::TempFolder other;
    testkit::WriteWholeFile(other.path() / L"launcher.exe", "launcher build 0.7.7\n");
    const CheckResult failed = CheckAndDownload(this->Case(c.release_case), other.path());
    EXPECT_EQ(failed.state, UpdateState::Failed) << c.release_case;
    EXPECT_EQ(failed.message, c.message) << c.release_case;
    // A failed download leaves no launcher.exe in the staging folder and doesn't touch the
    // installed one.
    EXPECT_FALSE(std::filesystem::exists(other.path() / L"update" / L"0.8.0" / L"launcher.exe"));
    EXPECT_EQ(testkit::ReadWholeFile(other.path() / L"launcher.exe"), "launcher build 0.7.7\n");
  }
}

// The same cases from a local release folder: no network at all (the host
// points at the refused port).
class ReleaseFolder : public ReleaseHost {};

TEST_F(ReleaseFolder, ChecksWithoutNetwork) {
  const std::wstring fixtures = Utf8ToWide(Env("GV_RELEASE_FIXTURES"));
  // Nothing answers on this port, so a result such as Available can only have come from the
  // folder.
  const std::string refused = Host("GV_RELEASE_HOST_REFUSED_PORT", "folder");
  struct Case {
    const wchar_t* folder;
    UpdateState state;
    const char* message;
  } cases[] = {
      {L"newer", UpdateState::Available, "Version 0.8.0 is available."},
      {L"equal", UpdateState::Current, "Up to date (version 0.7.7)."},
      {L"tampered", UpdateState::Rejected, kRejected},
      {L"sig65", UpdateState::Rejected, kRejected},
      {L"sig404", UpdateState::Failed, kOffline},
      {L"nomanifest", UpdateState::Current, "No releases yet."},
      {L"damaged", UpdateState::Failed, "The update's file list is damaged."},
  };
  for (const Case& c : cases) {
    ScopedEnv dir(L"LAUNCHER_UPDATE_DIR", fixtures + L"\\" + c.folder);
    const CheckResult r = Check(refused);
    EXPECT_EQ(r.state, c.state) << WideToUtf8(c.folder);
    EXPECT_EQ(r.message, c.message) << WideToUtf8(c.folder);
  }
  // An empty value means no folder: the refused host answers nothing.
  ScopedEnv empty(L"LAUNCHER_UPDATE_DIR", L"");
  // The offline message shows that the check went to the host instead of treating the empty value
  // as a path.
  EXPECT_EQ(Check(refused).message, kOffline);
}

TEST_F(ReleaseFolder, FetchesByNameWhateverTheVersion) {
  const std::wstring fixtures = Utf8ToWide(Env("GV_RELEASE_FIXTURES"));
  ScopedEnv dir(L"LAUNCHER_UPDATE_DIR", fixtures + L"\\newer");
  testkit::TempFolder target;
  const std::filesystem::path file = target.path() / L"launcher.exe";
  // 100 bytes are longer than the 21 that replace them, so a file that wasn't truncated would show
  // a tail of "o".
  testkit::WriteWholeFile(file, std::string(100, 'o'));  // overwritten whole
  // On the host, 9.9.9 would be part of the path; a folder holds one release, so the name alone
  // decides.
  EXPECT_EQ(FetchReleaseFile("9.9.9", "launcher.exe", nullptr, &file, 0, 1000), 200);
  EXPECT_EQ(testkit::ReadWholeFile(file), "launcher build 0.8.0\n");
  std::vector<uint8_t> bytes;
  EXPECT_EQ(FetchReleaseFile("", "launcher.exe", &bytes, nullptr, 0, 5), 200);
  EXPECT_EQ(bytes.size(), 6u);  // stopped one byte past the cap
  // A file missing from the folder gives the same status as on the host, so callers can treat both
  // sources alike.
  EXPECT_EQ(FetchReleaseFile("", "absent.bin", &bytes, nullptr, 0, 5), 404);
  const std::filesystem::path unwritable = target.path() / L"no-such-folder" / L"x.bin";
  // The parent folder doesn't exist, so the target can't be created; -1 can't be confused with an
  // HTTP status.
  EXPECT_EQ(FetchReleaseFile("", "launcher.exe", nullptr, &unwritable, 0, 1000), -1);
}

// The separate suite name lets a test filter leave this slow case out of the ReleaseHost run. The
// 150-second limit in Check() has to stay above the receive time-out, or the state would still be
// Checking.
TEST(ReleaseHostSilent, SilentHostFailsAfterTheReceiveTimeOut) {
  if (Env("GV_RELEASE_HOST_PORT").empty()) GTEST_SKIP() << "needs the release host of update_check_test.sh";
  const CheckResult r = Check(Host("GV_RELEASE_HOST_PORT", "silent"));
  EXPECT_EQ(r.state, UpdateState::Failed);
  EXPECT_EQ(r.message, kOffline);
}

// This needs no host and no fixtures. The signature has its full 64 bytes in each call, so the key
// is what varies; 86 characters are the base64 of 64 bytes without the two padding characters.
TEST(ReleaseSignature, ShortKeysAndSignaturesNeverVerify) {
  const std::vector<uint8_t> manifest = {'v'};
  EXPECT_FALSE(VerifyReleaseSignature(manifest, std::vector<uint8_t>(64, 1), std::string(86, 'A')));
  EXPECT_FALSE(VerifyReleaseSignature(manifest, std::vector<uint8_t>(64, 1), ""));
  // 64 bytes of zeros are no point on the curve.
  EXPECT_FALSE(VerifyReleaseSignature(manifest, std::vector<uint8_t>(64, 1), std::string(86, 'A') + "=="));
}

}  // namespace
