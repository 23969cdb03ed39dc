// The presence worker against a test relay, one process per scenario.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>

#include "launcher/online/relay/relay_text.h"
#include "launcher/service/presence.h"
#include "launcher/service/worker_test/scenario_relay.h"
#include "launcher/shell/test_support/scoped_env.h"
#include "tests/support/run_program.h"
#include "tests/support/wait_until.h"

namespace {

class Presence : public ::testing::Test {
 protected:
  void SetUp() override { SCENARIO_NEEDS_RELAY(relay_); }
  // The next heartbeat's answer.
  void Answer(int status, const std::string& body) const {
    // The body travels as hex because the control text is made of lines, and the answers contain
    // newlines and carriage returns of their own.
    relay_.Fault("/online", "status",
                 "status: " + std::to_string(status) + "\nbody_hex: " + scenario::Hex(body) + "\n");
  }

  // Must stay declared before address_, whose initializer reads the relay's address.
  scenario::Relay relay_;
  ScopedEnv address_{L"LAUNCHER_RELAY", std::wstring(WidenAscii(relay_.address()))};
};

// The dot doesn't match a newline, and regex_match needs the whole body, so an extra line in a
// heartbeat fails the test.
const std::regex kBody("id: ([0-9a-f]{32})\ngame: (.*)\n");

TEST_F(Presence, HeartbeatsAndCounts) {
  relay_.Reset();
  // Scripted before the start, as the first heartbeat may go out at once.
  Answer(200, "online\nvosk12 3\ndravik12 0\n");
  StartPresence();
  ASSERT_TRUE(relay_.WaitForCount("/online", 1));
  std::smatch first;
  const std::string body = relay_.Body("/online", 0);
  ASSERT_TRUE(std::regex_match(body, first, kBody)) << body;
  EXPECT_EQ(first[2], "none");
  const std::string headers = relay_.LastHeaders("/online");
  EXPECT_EQ(headers.find("Authorization"), std::string::npos) << headers;
  // The relay counts a request when it arrives; the launcher reads the answer later, so the count
  // is polled.
  ASSERT_TRUE(testkit::WaitUntil([] { return OnlineCount("vosk12") == 3; }));
  EXPECT_EQ(OnlineCount("dravik12"), 0);
  // -1 means unknown, while 0 is a real count. Names are matched with their case.
  EXPECT_EQ(OnlineCount("other"), -1);
  EXPECT_EQ(OnlineCount("VOSK12"), -1);

  // Starting a game sends at once, not after the 90-second wait; a carriage
  // return after "online" makes every count unknown.
  Answer(200, "online\r\nvosk12 3\n");
  SetCurrentGame("vosk12");
  // Ten seconds is far below the 90-second wait, so a scheduled heartbeat can't pass for the
  // immediate one.
  ASSERT_TRUE(relay_.WaitForCount("/online", 2, 10000));
  EXPECT_EQ(relay_.Body("/online", 1), "id: " + first[1].str() + "\ngame: vosk12\n");
  ASSERT_TRUE(testkit::WaitUntil([] { return OnlineCount("vosk12") == -1; }));
  EXPECT_EQ(OnlineCount("dravik12"), -1);

  // The same game again still sends; reading stops at the first broken pair.
  Answer(200, "online\nvosk12 3\ndravik12 x\nother 5\n");
  SetCurrentGame("vosk12");
  ASSERT_TRUE(testkit::WaitUntil([] { return OnlineCount("vosk12") == 3; }));
  EXPECT_EQ(OnlineCount("dravik12"), -1);
  EXPECT_EQ(OnlineCount("other"), -1);

  // A server error after a good answer: all unknown again.
  Answer(500, "online\nvosk12 3\n");
  // The scripted body is well formed, so the status alone makes the counts unknown. An empty game
  // is sent as "none".
  SetCurrentGame("");
  ASSERT_TRUE(testkit::WaitUntil([] { return OnlineCount("vosk12") == -1; }));
  ASSERT_GE(relay_.Count("/online"), 4);
  EXPECT_EQ(relay_.Body("/online", 3), "id: " + first[1].str() + "\ngame: none\n");
}

// Two runs of the launcher: two ids.
TEST_F(Presence, EachRunHasItsOwnId) {
  relay_.Reset();
  // The id lasts as long as the process, so each run is a child process.
  for (int run = 1; run <= 2; ++run) {
    testkit::ProgramOptions options;
    options.args = {L"--gtest_filter=PresenceChild.SendsOneHeartbeat"};
    options.set_env = {{L"GV_PRESENCE_CHILD", std::to_wstring(run)}};
    const testkit::ProgramResult result = testkit::RunProgram(
        testkit::TestProgramFolder() / L"launcher_service_worker_scenarios.exe", options);
    ASSERT_EQ(result.exit_code, 0u) << result.output;
    // A skipped test also exits with 0; this line shows that the child's test really ran.
    ASSERT_NE(result.output.find("[  PASSED  ] 1 test"), std::string::npos) << result.output;
  }
  std::smatch a, b;
  const std::string first = relay_.Body("/online", 0), second = relay_.Body("/online", 1);
  ASSERT_TRUE(std::regex_match(first, a, kBody)) << first;
  ASSERT_TRUE(std::regex_match(second, b, kBody)) << second;
  EXPECT_NE(a[1].str(), b[1].str());
}

TEST(PresenceChild, SendsOneHeartbeat) {
  const char* run = std::getenv("GV_PRESENCE_CHILD");
  if (!run) GTEST_SKIP() << "started by Presence.EachRunHasItsOwnId";
  scenario::Relay relay;
  StartPresence();
  // The relay isn't reset between the children, so the second waits for a total of two. The wait
  // also keeps the process alive until its heartbeat arrives.
  ASSERT_TRUE(relay.WaitForCount("/online", std::atoi(run)));
}

}  // namespace
