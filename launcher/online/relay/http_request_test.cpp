// The relay client against the test relay that CTest starts for this program.
#include "launcher/online/relay/http_request.h"

#include <gtest/gtest.h>

#include <chrono>

#include "launcher/online/relay/relay_request.h"
#include "launcher/online/relay/relay_text.h"
#include "launcher/online/relay/test_support/test_relay.h"

namespace {

using testrelay::ScopedEnv;
using testrelay::TestRelay;

class RelayClient : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(relay_.running()) << "no test relay: relay\\launcher_online_relay.port is missing";
    relay_.Reset();
  }
  std::wstring WideAddress() const { return WidenAscii(relay_.address()); }

  TestRelay relay_{"launcher_online_relay"};
  ScopedEnv env_{L"LAUNCHER_RELAY", WidenAscii(relay_.address()).c_str()};
};

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The header lines of one request, as the relay received them.
std::vector<std::string> HeaderNames(const std::string& headers) {
  std::vector<std::string> names;
  size_t start = 0;
  while (start < headers.size()) {
    size_t end = headers.find('\n', start);
    if (end == std::string::npos) end = headers.size();
    std::string line = headers.substr(start, end - start);
    names.push_back(line.substr(0, line.find(':')));
    start = end + 1;
  }
  return names;
}

TEST_F(RelayClient, SendsBodyAndHeadersInOrder) {
  std::string answer;
  uint32_t status = RelayRequest("POST", "/account/me", "token: x\n", &answer, "X-Galvoran-Test: one\r\n",
                                 kRelayAnswerCap);
  EXPECT_EQ(status, 401u);
  EXPECT_EQ(answer, "signed out");
  EXPECT_EQ(relay_.LastBody("/account/me"), "token: x\n");
  const std::string headers = relay_.LastHeaders("/account/me");
  EXPECT_NE(headers.find("Content-Type: text/plain; charset=utf-8\n"), std::string::npos) << headers;
  EXPECT_NE(headers.find("User-Agent: Galvoran\n"), std::string::npos) << headers;
  std::vector<std::string> names = HeaderNames(headers);
  auto test = std::find(names.begin(), names.end(), "X-Galvoran-Test");
  auto type = std::find(names.begin(), names.end(), "Content-Type");
  ASSERT_NE(test, names.end());
  ASSERT_NE(type, names.end());
  EXPECT_LT(test - names.begin(), type - names.begin()) << headers;
}

TEST_F(RelayClient, NoContentTypeWithoutBody) {
  std::string answer;
  EXPECT_EQ(RelayRequest("GET", "/", "", &answer, "", kRelayAnswerCap), 200u);
  EXPECT_EQ(answer, "relay\n");
  const std::string headers = relay_.LastHeaders("/");
  EXPECT_EQ(headers.find("Content-Type"), std::string::npos) << headers;
  // Without an answer string the status still comes back.
  EXPECT_EQ(RelayRequest("GET", "/", "", nullptr, "", kRelayAnswerCap), 200u);
}

TEST_F(RelayClient, ErrorStatusesComeBackWithTheirBody) {
  relay_.Fault("/report", "status", "status: 418\nbody: short and stout\n");
  std::string answer;
  EXPECT_EQ(RelayRequest("POST", "/report", "a: b\n", &answer, "", kRelayAnswerCap), 418u);
  EXPECT_EQ(answer, "short and stout");
  relay_.Fault("/report", "slow");
  answer.clear();
  EXPECT_EQ(RelayRequest("POST", "/report", "a: b\n", &answer, "", kRelayAnswerCap), 429u);
  EXPECT_EQ(answer, "slow down");
  EXPECT_EQ(relay_.Log(), "POST /report\nPOST /report\n");
}

TEST_F(RelayClient, CapStopsTheReadWithinOneChunk) {
  relay_.Fault("/cloud/save", "big", "size: 10000000\n");
  std::string answer;
  EXPECT_EQ(RelayRequest("GET", "/cloud/save?key=a", "", &answer, "", kCloudSaveAnswerCap), 200u);
  EXPECT_GE(answer.size(), kCloudSaveAnswerCap);
  EXPECT_LE(answer.size(), kCloudSaveAnswerCap + 8191);
  // An answer that already holds the cap is not read into.
  relay_.Fault("/cloud/save", "status", "status: 200\nbody: more\n");
  std::string full(16, 'x');
  EXPECT_EQ(RelayRequest("GET", "/cloud/save", "", &full, "", 16), 200u);
  EXPECT_EQ(full, std::string(16, 'x'));
}

TEST_F(RelayClient, BrokenAnswersGiveStatusZero) {
  for (const char* kind : {"cut", "garbage", "close"}) {
    SCOPED_TRACE(kind);
    relay_.Fault("/online", kind);
    std::string answer;
    EXPECT_EQ(RelayRequest("POST", "/online", "a: b\n", &answer, "", kRelayAnswerCap), 0u);
  }
}

TEST_F(RelayClient, SilentRelayEndsAfterTheResponseTimeout) {
  relay_.Fault("/online", "hang", "ms: 60000\n");
  std::string answer;
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(RelayRequest("POST", "/online", "a: b\n", &answer, "", kRelayAnswerCap), 0u);
  // About 10 s; the bound leaves room for a loaded machine, not for the
  // minute the relay would hold it.
  EXPECT_LT(SecondsSince(start), 40.0);
}

TEST_F(RelayClient, AddressesThatReachNoRelay) {
  const std::string port = std::to_string(relay_.port());
  std::string answer;
  {
    // The scheme in capitals is an HTTPS host name that doesn't exist.
    ScopedEnv env(L"LAUNCHER_RELAY", WidenAscii("HTTP://127.0.0.1:" + port).c_str());
    EXPECT_EQ(RelayRequest("GET", "/", "", &answer, "", kRelayAnswerCap), 0u);
  }
  {
    // Empty means unset: the built-in host, which a test build can't reach.
    ScopedEnv env(L"LAUNCHER_RELAY", L"");
    EXPECT_EQ(RelayBaseAddress(), BuiltInRelayHost());
    EXPECT_EQ(RelayRequest("GET", "/", "", &answer, "", kRelayAnswerCap), 0u);
  }
  {
    ScopedEnv env(L"LAUNCHER_RELAY", nullptr);
    EXPECT_EQ(RelayBaseAddress(), BuiltInRelayHost());
  }
  {
    // Plain HTTP to a host that isn't this PC is not even tried.
    ScopedEnv env(L"LAUNCHER_RELAY", L"http://192.0.2.1:80");
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(RelayRequest("POST", "/account/me", "token: x\n", &answer, "", kRelayAnswerCap), 0u);
    EXPECT_LT(SecondsSince(start), 3.0);
  }
  // A port where nothing listens: refused.
  EXPECT_EQ(HttpRequest("http://127.0.0.1:1", L"GET", L"/", "", &answer, "", kRelayAnswerCap), 0u);
  EXPECT_TRUE(answer.empty());
  EXPECT_EQ(relay_.Log(), "");
  // The variable is read at every request: back at the relay it answers.
  EXPECT_EQ(RelayRequest("GET", "/", "", &answer, "", kRelayAnswerCap), 200u);
}

}  // namespace
