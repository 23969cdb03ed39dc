// The report sender against a test relay, one process per scenario.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "launcher/online/relay/relay_text.h"
#include "launcher/service/game_log_excerpt.h"
#include "launcher/service/reports.h"
#include "launcher/service/worker_test/scenario_relay.h"
#include "launcher/shell/test_support/scoped_env.h"
#include "tests/support/run_program.h"
#include "tests/support/wait_until.h"

namespace {

namespace fs = std::filesystem;

class ReportSender : public ::testing::Test {
 protected:
  void SetUp() override {
    SCENARIO_NEEDS_RELAY(relay_);
    relay_.Reset();
    fs::create_directories(PendingReportsFolder());
  }
  fs::path Pending(const std::wstring& name) const { return PendingReportsFolder() / name; }
  fs::path Filed(const wchar_t* folder, const std::wstring& name) const {
    return temp_.path() / L"data" / L"reports" / folder / name;
  }
  void WritePending(const std::wstring& name, const std::string& bytes) const {
    testkit::WriteWholeFile(Pending(name), bytes);
  }
  bool WaitForFile(const fs::path& file) const {
    return testkit::WaitUntil([&] { return fs::exists(file); }, 20000);
  }

  testkit::TempFolder temp_;
  scenario::Relay relay_;
  ScopedEnv data_{L"LAUNCHER_DATA", (temp_.path() / L"data").wstring()};
  ScopedEnv address_{L"LAUNCHER_RELAY", std::wstring(WidenAscii(relay_.address()))};
};

// Bytes a text conversion or a line-end rewrite would change.
const std::string kBugBytes("bug one\r\nline two \xc3\xa9 \x00 end\n\xff", 30);

TEST_F(ReportSender, HoldsCrashReportsUntilAllowed) {
  const char* setting = std::getenv("GV_AUTO_SEND");
  ASSERT_NE(setting, nullptr);
  WritePending(L"bug-20260101-000000.txt", kBugBytes);
  WritePending(L"crash-20260101-000000.txt", "crash one\n");
  StartReportSender(std::atoi(setting));

  ASSERT_TRUE(WaitForFile(Filed(L"sent", L"bug-20260101-000000.txt")));
  // The move may still hold the file for a moment, so an early read can be
  // refused: the bytes are read until they can be.
  std::string sent;
  EXPECT_TRUE(testkit::WaitUntil(
      [&] { return (sent = testkit::ReadWholeFile(Filed(L"sent", L"bug-20260101-000000.txt"))) == kBugBytes; },
      5000));
  EXPECT_EQ(sent, kBugBytes);
  EXPECT_FALSE(fs::exists(Pending(L"bug-20260101-000000.txt")));
  EXPECT_EQ(relay_.Count("/report"), 1);
  EXPECT_EQ(relay_.Body("/report", 0), kBugBytes);
  const std::string headers = relay_.LastHeaders("/report");
  EXPECT_NE(headers.find("Content-Type: text/plain; charset=utf-8\n"), std::string::npos) << headers;
  EXPECT_EQ(headers.find("Authorization"), std::string::npos) << headers;
  EXPECT_TRUE(fs::exists(Pending(L"crash-20260101-000000.txt")));
  EXPECT_EQ(CountPendingReports(), 1);

  // Allowing crash reports ends the 30-second wait at once.
  SetAutoSendReports(1);
  ASSERT_TRUE(WaitForFile(Filed(L"sent", L"crash-20260101-000000.txt")));
  EXPECT_EQ(relay_.Body("/report", 1), "crash one\n");
  EXPECT_EQ(CountPendingReports(), 0);
}

TEST_F(ReportSender, RefusedGoesOnAndBusyEndsThePass) {
  relay_.Fault("/report", "status", "status: 413\nbody: too big\n");
  WritePending(L"bug-a.txt", "a\n");
  WritePending(L"bug-b.txt", "b\n");
  StartReportSender(0);
  ASSERT_TRUE(WaitForFile(Filed(L"sent", L"bug-b.txt")));
  EXPECT_EQ(testkit::ReadWholeFile(Filed(L"refused", L"bug-a.txt")), "a\n");
  EXPECT_EQ(relay_.Count("/report"), 2);

  // A 503 on the first report ends the pass: nothing else goes, nothing moves.
  WritePending(L"bug-b.txt", "b again\n");  // replaces the older sent one later
  WritePending(L"bug-c.txt", "c\n");
  relay_.Fault("/report", "status", "status: 503\n");
  WakeReportSender();
  ASSERT_TRUE(relay_.WaitForCount("/report", 3));
  Sleep(1500);
  EXPECT_EQ(relay_.Count("/report"), 3);
  EXPECT_EQ(CountPendingReports(), 2);
  EXPECT_EQ(relay_.Body("/report", 2), "b again\n");

  // The next pass starts again with the same report.
  WakeReportSender();
  ASSERT_TRUE(WaitForFile(Filed(L"sent", L"bug-c.txt")));
  EXPECT_EQ(relay_.Body("/report", 3), "b again\n");
  EXPECT_EQ(relay_.Body("/report", 4), "c\n");
  EXPECT_EQ(testkit::ReadWholeFile(Filed(L"sent", L"bug-b.txt")), "b again\n");
  EXPECT_EQ(CountPendingReports(), 0);
}

TEST_F(ReportSender, ChoosesFilesByExactName) {
  WritePending(L"Crash-20260101-000000.txt", "upper case C\n");
  WritePending(L"bug-20260101-000000.TXT", "upper case extension\n");
  // (Names differ by more than case: Wine's folders ignore case.)
  WritePending(L"crash-20260101-000001.txt", "held back\n");
  WritePending(L"bug-20260101-000001.txt.part", "half written\n");
  StartReportSender(-1);
  ASSERT_TRUE(WaitForFile(Filed(L"sent", L"Crash-20260101-000000.txt")));
  Sleep(1000);
  EXPECT_EQ(relay_.Count("/report"), 1);
  EXPECT_EQ(relay_.Body("/report", 0), "upper case C\n");
  EXPECT_TRUE(fs::exists(Pending(L"bug-20260101-000000.TXT")));
  EXPECT_TRUE(fs::exists(Pending(L"crash-20260101-000001.txt")));
  EXPECT_TRUE(fs::exists(Pending(L"bug-20260101-000001.txt.part")));
}

TEST_F(ReportSender, UnreadableAndHugeFiles) {
  WritePending(L"bug-1-locked.txt", "locked\n");
  WritePending(L"bug-2-huge.txt", std::string(5u << 20, 'h'));
  WritePending(L"bug-3-plain.txt", "plain\n");
  HANDLE lock = CreateFileW(Pending(L"bug-1-locked.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(lock, INVALID_HANDLE_VALUE);
  StartReportSender(0);
  ASSERT_TRUE(WaitForFile(Filed(L"sent", L"bug-3-plain.txt")));
  // The locked report was neither sent empty nor filed; the huge one was
  // refused without a request.
  EXPECT_EQ(relay_.Count("/report"), 1);
  EXPECT_EQ(relay_.Body("/report", 0), "plain\n");
  EXPECT_TRUE(fs::exists(Pending(L"bug-1-locked.txt")));
  EXPECT_FALSE(fs::exists(Filed(L"refused", L"bug-1-locked.txt")));
  EXPECT_EQ(fs::file_size(Filed(L"refused", L"bug-2-huge.txt")), 5u << 20);

  CloseHandle(lock);
  WakeReportSender();
  ASSERT_TRUE(WaitForFile(Filed(L"sent", L"bug-1-locked.txt")));
  EXPECT_EQ(relay_.Body("/report", 1), "locked\n");
}

TEST_F(ReportSender, ReachabilityFollowsEachProbe) {
  // A silent relay: unknown until the probe gives up, well within 15 s.
  relay_.Fault("/", "hang");
  StartReportSender(1);
  EXPECT_EQ(RelayReachable(), -1);
  ASSERT_TRUE(testkit::WaitUntil([] { return RelayReachable() != -1; }, 15000));
  EXPECT_EQ(RelayReachable(), 0);

  WakeReportSender();
  ASSERT_TRUE(testkit::WaitUntil([] { return RelayReachable() == 1; }, 15000));
  relay_.Fault("/", "garbage");
  WakeReportSender();
  ASSERT_TRUE(testkit::WaitUntil([] { return RelayReachable() == 0; }, 15000));
  WakeReportSender();
  ASSERT_TRUE(testkit::WaitUntil([] { return RelayReachable() == 1; }, 15000));

  // The address is read again at each pass: a refused port, then the relay.
  // The report is written once a pass has seen the refused port, so that a
  // pass still running against the relay can't send it.
  {
    ScopedEnv nobody(L"LAUNCHER_RELAY", std::wstring(L"http://127.0.0.1:9"));
    WakeReportSender();
    ASSERT_TRUE(testkit::WaitUntil([] { return RelayReachable() == 0; }, 15000));
    WritePending(L"bug-20260101-000000.txt", "waits for the relay\n");
    WakeReportSender();
    Sleep(1500);  // that pass finds the port refused again
    EXPECT_TRUE(fs::exists(Pending(L"bug-20260101-000000.txt")));
    EXPECT_EQ(RelayReachable(), 0);
  }
  const int probes = relay_.Count("/");
  WakeReportSender();
  ASSERT_TRUE(WaitForFile(Filed(L"sent", L"bug-20260101-000000.txt")));
  EXPECT_EQ(RelayReachable(), 1);
  EXPECT_GT(relay_.Count("/"), probes);
}

// The privacy check: a child process whose own environment names the user
// "Zdenka" and the PC "ZDENKA-PC" writes and sends a report.
TEST_F(ReportSender, StoredAndSentReportsNameNoUser) {
  testkit::ProgramOptions options;
  options.args = {L"--gtest_filter=PrivacyChild.WritesAndSendsAReport"};
  options.set_env = {{L"USERPROFILE", L"C:\\users\\Zdenka"},
                     {L"LOCALAPPDATA", L"C:\\users\\Zdenka\\AppData\\Local"},
                     {L"APPDATA", L"C:\\users\\Zdenka\\AppData\\Roaming"},
                     {L"USERNAME", L"Zdenka"},
                     {L"COMPUTERNAME", L"ZDENKA-PC"},
                     {L"GV_PRIVACY_CHILD", temp_.path().wstring()}};
  const testkit::ProgramResult run =
      testkit::RunProgram(testkit::TestProgramFolder() / L"launcher_service_worker_scenarios.exe", options);
  ASSERT_TRUE(run.started);
  ASSERT_EQ(run.exit_code, 0u) << run.output;
  ASSERT_NE(run.output.find("[  PASSED  ] 1 test"), std::string::npos) << run.output;

  std::vector<fs::path> sent;
  for (const auto& entry : fs::directory_iterator(Filed(L"sent", L""))) sent.push_back(entry.path());
  ASSERT_EQ(sent.size(), 1u);
  auto lower = [](std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
  };
  const std::string stored = lower(testkit::ReadWholeFile(sent[0]));
  const std::string body = lower(relay_.Body("/report", 0));
  EXPECT_EQ(stored, body);
  EXPECT_NE(stored.find("vosk12.xex"), std::string::npos) << stored;
  for (const char* value : {"zdenka", "users\\zdenka", "users/zdenka", "zdenka-pc"}) {
    EXPECT_EQ(stored.find(value), std::string::npos) << value << " in\n" << stored;
  }
}

TEST(PrivacyChild, WritesAndSendsAReport) {
  const char* parent = std::getenv("GV_PRIVACY_CHILD");
  if (!parent) GTEST_SKIP() << "started by ReportSender.StoredAndSentReportsNameNoUser";
  const fs::path temp(parent);
  const fs::path game_folder = L"C:\\users\\Zdenka\\Games\\VOSK 12";
  const fs::path log = temp / L"vosk12.log";
  testkit::WriteWholeFile(log,
                          "host video: window on ZDENKA-PC\r\n"
                          "opened C:\\Users\\zdenka\\Games\\VOSK 12\\vosk12.xex\n"
                          "profile C:/users/ZDENKA/AppData/Local/OstrelShared/p.dat\n"
                          "saves c:\\USERS\\zdenka\\appdata\\roaming\\x\n"
                          "player zDenka on zdenka-pc\n" +
                              std::string(290, '.') + " C:\\Users\\Zdenka\\long line\n");
  const fs::path report = WriteReport("bug", "VOSK 12", temp / L"vosk12.exe", game_folder, 0,
                                      "Zdenka saw it on ZDENKA-PC", GameLogExcerpt(log, 200));
  ASSERT_TRUE(fs::exists(report));
  StartReportSender(-1);
  const fs::path sent = fs::path(temp) / L"data" / L"reports" / L"sent" / report.filename();
  ASSERT_TRUE(testkit::WaitUntil([&] { return fs::exists(sent); }, 20000));
}

}  // namespace
