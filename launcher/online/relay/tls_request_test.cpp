// The relay client over HTTPS, run by tls_test/tls_test.sh with a TLS test
// relay at GV_TLS_RELAY (an address 127.0.0.N on port 443) and the test CA
// in the Root store (GV_TLS_TRUSTED=1) or not (0).
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "launcher/online/relay/http_request.h"
#include "launcher/online/relay/relay_request.h"
#include "launcher/online/relay/test_support/test_relay.h"

namespace {

std::string EnvOrEmpty(const wchar_t* name) {
  wchar_t buffer[256];
  DWORD got = GetEnvironmentVariableW(name, buffer, 256);
  std::string text;
  for (DWORD i = 0; i < got && got < 256; ++i) text.push_back(static_cast<char>(buffer[i]));
  return text;
}

TEST(RelayTls, CertificateDecides) {
  const std::string host = EnvOrEmpty(L"GV_TLS_RELAY");
  if (host.empty()) GTEST_SKIP() << "run by tls_test.sh with a TLS test relay";
  const bool trusted = EnvOrEmpty(L"GV_TLS_TRUSTED") == "1";
  testrelay::ScopedEnv env(L"LAUNCHER_RELAY", WidenAscii(host).c_str());
  std::string answer;
  const uint32_t status = RelayRequest("POST", "/account/me", "token: x\n", &answer, "", kRelayAnswerCap);
  if (trusted) {
    EXPECT_EQ(status, 401u);
    EXPECT_EQ(answer, "signed out");
    answer.clear();
    EXPECT_EQ(HttpRequest(host, L"GET", L"/", "", &answer, "", kRelayAnswerCap), 200u);
    EXPECT_EQ(answer, "relay\n");
  } else {
    // An untrusted certificate is no answer: nothing is sent.
    EXPECT_EQ(status, 0u);
    EXPECT_EQ(answer, "");
  }
  // The same relay in plain HTTP on port 443 gets no TLS answer it could read.
  answer.clear();
  EXPECT_EQ(HttpRequest("http://" + host + ":443", L"GET", L"/", "", &answer, "", kRelayAnswerCap), 0u);
}

}  // namespace
