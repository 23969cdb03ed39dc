// The first sockets of a process (net_sockets_first_tests: online, this copy
// at 127.0.0.2): handle numbers, closing twice and the any-address bind.
#include <gtest/gtest.h>

#include "net/online_settings.h"
#include "net/test_support/socket_helpers.h"
#include "tests/support/log_capture.h"

namespace {
using namespace nettest;

TEST(FirstSockets, HandlesAreNeverReusedAndTheAnyAddressBecomesThisCopy) {
  if (!IsOnline()) GTEST_SKIP() << "runs in net_sockets_first_tests";
  testkit::LogCapture log;
  NetCall call;
  EXPECT_EQ(call("NetDll_socket", {2, 2, 17}), 0x100u);
  EXPECT_EQ(call("NetDll_socket", {2, 1, 6}), 0x104u);
  EXPECT_EQ(call("NetDll_socket", {2, 1, 0}), 0x108u);
  EXPECT_EQ(log.Count("] net: socket 100 type 2 protocol 17\n"), 1u) << log.Text();
  EXPECT_EQ(log.Count("] net: socket 104 type 1 protocol 6\n"), 1u) << log.Text();
  EXPECT_EQ(call("NetDll_closesocket", {0x104}), 0u);
  EXPECT_EQ(call("NetDll_closesocket", {0x104}), kFailed);
  EXPECT_EQ(call.LastError(), 10038);
  EXPECT_EQ(call("NetDll_socket", {2, 2, 17}), 0x10Cu);

  EXPECT_EQ(call("NetDll_bind", {0x100, GuestSockaddr("0.0.0.0", 0), 16}), 0u);
  EXPECT_EQ(log.Count("] net: bind 100 to 127.0.0.2:0 -> 0\n"), 1u) << log.Text();
  // TCP binds are exact, so the local address shows the rewrite.
  EXPECT_EQ(call("NetDll_bind", {0x108, GuestSockaddr("0.0.0.0", 0), 16}), 0u);
  EXPECT_EQ(AddressOnly(LocalAddress(call, 0x108)), "127.0.0.2");
}

}  // namespace
