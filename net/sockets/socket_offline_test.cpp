// Guest sockets offline: every socket import is an unimplemented import.
#include <gtest/gtest.h>

#include "net/online_settings.h"
#include "net/test_support/net_call.h"
#include "tests/support/log_capture.h"

namespace {
using namespace nettest;

class OfflineSockets : public ::testing::TestWithParam<const char*> {
 protected:
  // A skip in SetUp keeps the test body from running, so an online process never reaches these
  // calls.
  void SetUp() override {
    if (IsOnline()) GTEST_SKIP() << "this process is online";
  }
  NetCall call;
};

TEST_P(OfflineSockets, ReportedAndAnsweredZero) {
  const std::string name = GetParam();
  testkit::LogCapture log;
  // One filled record serves as r5 to r9, so an import that wrote through any of those pointers
  // would disturb the 0xAA bytes.
  const uint32_t record = Filled(300, 0xAA);
  EXPECT_EQ(call(name.c_str(), {0x100, record, record, record, record, record}), 0u);
  // The trailing space ends the name: without it, "import NetDll_recv" would also match a line
  // about NetDll_recvfrom.
  EXPECT_EQ(log.Count("import " + name + " "), 1u) << log.Text();
  EXPECT_EQ(log.Count("net: "), 0u) << log.Text();
  EXPECT_EQ(Bytes(record, 300), std::vector<uint8_t>(300, 0xAA));
}

// substr(7) drops the "NetDll_" prefix, so a case is named "socket" or "bind".
INSTANTIATE_TEST_SUITE_P(
    Imports, OfflineSockets,
    ::testing::Values("NetDll_socket", "NetDll_closesocket", "NetDll_shutdown", "NetDll_ioctlsocket",
                      "NetDll_setsockopt", "NetDll_bind", "NetDll_connect", "NetDll_accept",
                      "NetDll_getsockname", "NetDll_getpeername", "NetDll_select", "NetDll_recv",
                      "NetDll_send", "NetDll_recvfrom", "NetDll_sendto"),
    [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param).substr(7); });

}  // namespace
