/*
 * Checks the parsing rules directly, and the one-time load through child processes. The load can't
 * be repeated within a process, so each parameter set starts this test program again with its own
 * variables and a filter that picks the child test. The child prints its answers, and the parent
 * looks for them and for the online-mode log line in the captured output.
 */
#include "net/online_settings.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "tests/support/run_program.h"

TEST(OnlineSettings, Switch) {
  EXPECT_FALSE(OnlineSwitchOn(nullptr));
  EXPECT_FALSE(OnlineSwitchOn(""));
  EXPECT_FALSE(OnlineSwitchOn("0"));
  // The switch compares text and not a number: 00 and even no turn online mode on, and of the
  // non-empty values just the exact text 0 leaves it off.
  EXPECT_TRUE(OnlineSwitchOn("00"));
  EXPECT_TRUE(OnlineSwitchOn("1"));
  EXPECT_TRUE(OnlineSwitchOn("no"));
}

TEST(OnlineSettings, DottedAddresses) {
  const uint32_t loopback = 0x0100007F;
  EXPECT_EQ(ParseDottedIpv4(nullptr), loopback);
  EXPECT_EQ(ParseDottedIpv4("10.1.2.3"), 0x0302010Au);
  EXPECT_EQ(ParseDottedIpv4("255.255.255.255"), 0xFFFFFFFFu);
  // Among these are a missing and an extra number, one above 255, a trailing blank, an empty place
  // between dots and a number of four digits.
  for (const char* bad : {"", "1.2.3", "1.2.3.4.5", "256.1.1.1", "1.2.3.4 ", "a.b.c.d", "1..2.3",
                          "0001.2.3.4"}) {
    EXPECT_EQ(ParseDottedIpv4(bad), loopback) << bad;
  }
}

namespace {

// The settings are read once per process, so each case runs this program
// again in a process of its own with the variables given; the child asks
// from several threads at once and prints what it was told.
TEST(OnlineSettingsChild, AsksFromManyThreads) {
  // In a normal run of the whole program the variable is unset, so this test skips itself.
  if (!std::getenv("GV_ONLINE_SETTINGS_CHILD")) GTEST_SKIP() << "runs as a child of ReadOncePerProcess";
  std::vector<std::thread> threads;
  std::atomic<int> online{0};
  // All eight threads may reach the first load together; the sum is 8 or 0 when they agree.
  for (int i = 0; i < 8; ++i) threads.emplace_back([&] { online += IsOnline() ? 1 : 0; });
  for (std::thread& t : threads) t.join();
  printf("answers: online %d of 8, server %08X, loopback %d\n", online.load(), ServerAddress(),
         LoopbackRule() ? 1 : 0);
  fflush(stdout);
}

struct ChildCase {
  const wchar_t* online;
  const wchar_t* net_ip;
  const wchar_t* server;
  const char* answers;
  const char* line;  // the online-mode line, or null when none is logged
};

class ReadOncePerProcess : public ::testing::TestWithParam<ChildCase> {};

TEST_P(ReadOncePerProcess, LogsOneLineAndAnswersTheSame) {
  const ChildCase& c = GetParam();
  testkit::TempFolder work;
  testkit::ProgramOptions options;
  options.working_folder = work.path();
  // The filter keeps the child from running the parent tests, which would start further children.
  options.args = {L"--gtest_filter=OnlineSettingsChild.*"};
  options.set_env = {{L"GV_ONLINE_SETTINGS_CHILD", L"1"},
                     {L"VOSK_ONLINE", c.online},
                     {L"VOSK_NET_IP", c.net_ip},
                     {L"VOSK_TULSK_HOST", c.server}};
  const testkit::ProgramResult r =
      testkit::RunProgram(testkit::TestProgramFolder() / L"net_tests.exe", options);
  ASSERT_TRUE(r.started);
  ASSERT_FALSE(r.timed_out) << r.output;
  EXPECT_EQ(r.exit_code, 0u) << r.output;
  // A skipped child would also exit with 0, so finding the answers line is what shows that it ran.
  EXPECT_NE(r.output.find(c.answers), std::string::npos) << r.output;
  size_t lines = 0;
  // Each search starts one character past the last match, which counts the log lines without
  // finding one twice.
  for (size_t at = r.output.find("net: online mode"); at != std::string::npos;
       at = r.output.find("net: online mode", at + 1)) {
    ++lines;
  }
  if (c.line) {
    EXPECT_EQ(lines, 1u) << r.output;
    EXPECT_NE(r.output.find(c.line), std::string::npos) << r.output;
  } else {
    EXPECT_EQ(lines, 0u) << r.output;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Modes, ReadOncePerProcess,
    ::testing::Values(
        ChildCase{L"1", L"127.0.0.2", L"10.0.0.5", "answers: online 8 of 8, server 0500000A, loopback 1",
                  "] net: online mode, this copy is 127.0.0.2, ZU's servers are 10.0.0.5"},
        ChildCase{L"00", L"a.host.name", L"", "answers: online 8 of 8, server 0100007F, loopback 1",
                  "] net: online mode, this copy is 127.0.0.1, ZU's servers are 127.0.0.1"},
        ChildCase{L"0x", L"192.168.1.20", L"10.0.0.5", "answers: online 8 of 8, server 0500000A, loopback 0",
                  "] net: online mode, this copy is 192.168.1.20, ZU's servers are 10.0.0.5"},
        ChildCase{L"0", L"127.0.0.2", L"10.0.0.5", "answers: online 0 of 8, server 00000000, loopback 0",
                  nullptr}));

}  // namespace
