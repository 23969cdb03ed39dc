// Online without the loopback rule (net_sockets_no_loopback_tests: this copy
// at 192.168.1.20): the any-address stays as the game gave it.
#include <gtest/gtest.h>

#include "net/online_settings.h"
#include "net/test_support/socket_helpers.h"
#include "tests/support/log_capture.h"

namespace {
using namespace nettest;

TEST(NoLoopbackSockets, TheAnyAddressStaysAndConnectsAreNotBoundFirst) {
  if (!IsOnline() || LoopbackRule()) GTEST_SKIP() << "runs in net_sockets_no_loopback_tests";
  testkit::LogCapture log;
  NetCall call;
  const uint32_t bound = static_cast<uint32_t>(call("NetDll_socket", {2, 1, 6}));
  ASSERT_EQ(call("NetDll_bind", {bound, GuestSockaddr("0.0.0.0", 0), 16}), 0u);
  char line[64];
  snprintf(line, sizeof line, "] net: bind %X to 0.0.0.0:0 -> 0\n", bound);
  EXPECT_EQ(log.Count(line), 1u) << log.Text();
  EXPECT_EQ(AddressOnly(LocalAddress(call, bound)), "0.0.0.0");

  // A listener of the test's own; the guest socket connects from wherever
  // the host puts it, not from 192.168.1.20.
  const SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  inet_pton(AF_INET, "127.0.0.1", &at.sin_addr);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
  ASSERT_EQ(listen(listener, 4), 0);
  int length = sizeof at;
  getsockname(listener, reinterpret_cast<sockaddr*>(&at), &length);
  const uint32_t client = static_cast<uint32_t>(call("NetDll_socket", {2, 1, 6}));
  EXPECT_EQ(call("NetDll_connect", {client, GuestSockaddr("127.0.0.1", ntohs(at.sin_port)), 16}), 0u);
  EXPECT_EQ(AddressOnly(LocalAddress(call, client)), "127.0.0.1");
  closesocket(listener);
}

}  // namespace
