// Guest sockets online with the loopback rule (net_sockets_online_tests: this
// copy at 127.0.0.2; loopback_peer.py runs a TCP peer that answers with the
// address it saw and a UDP echo peer, both at 127.0.0.3).
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "net/online_settings.h"
#include "net/socket_error.h"
#include "net/sockets/socket_map.h"
#include "net/test_support/socket_helpers.h"
#include "tests/support/log_capture.h"

namespace {
using namespace nettest;
using Clock = std::chrono::steady_clock;

// Winsock's SOL_SOCKET value; it shows as 65535 in the "ignored" log lines, which print the level
// in decimal.
constexpr uint32_t kSocketLevel = 0xFFFF;
// The same number as Winsock's FIONBIO, which NetDll_ioctlsocket hands to the host unchanged.
constexpr uint32_t kFionbio = 0x8004667E;

// Skips its tests unless the process is online with the loopback rule. The helpers make their
// socket calls through the guest imports, so handles and big-endian records take the same path as
// a game's calls.
class LoopbackSockets : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!IsOnline() || !LoopbackRule()) GTEST_SKIP() << "runs in net_sockets_online_tests";
    tcp_peer_ = PeerPort("GV_NET_PEER_TCP");
    udp_peer_ = PeerPort("GV_NET_PEER_UDP");
  }
  // Only type 1 gets TCP's protocol 6; any other type gets UDP's 17. A failed call is reported,
  // but the test goes on with the useless handle.
  uint32_t Socket(int type) {
    const uint64_t handle = call("NetDll_socket", {2, static_cast<uint64_t>(type), type == 1 ? 6u : 17u});
    EXPECT_NE(handle, kFailed);
    return static_cast<uint32_t>(handle);
  }
  // A receive time-out, so a lost datagram fails the test instead of hanging it.
  void ReceiveTimeout(uint32_t handle) {
    const uint32_t value = testkit::GuestScratch(4);
    // Guest words are big-endian, and the import turns this one back into 10000 milliseconds for
    // the host. A failing ASSERT below leaves only this helper, not the calling test.
    StoreBE32(GuestToHost(value), 10000);
    ASSERT_EQ(call("NetDll_setsockopt", {handle, kSocketLevel, 0x1006, value, 4}), 0u);
  }
  // The peer's line: the address the TCP peer saw the connection come from.
  std::string PeerSaw(uint32_t handle) {
    // Each receive can wait at most 10 s, so a silent peer ends the loop through the failure
    // branch.
    ReceiveTimeout(handle);
    const uint32_t buffer = testkit::GuestScratch(64);
    std::string text;
    // TCP may deliver the line in pieces, so the text is collected until a newline shows up. If
    // the connection ends first, find gives npos and substr returns whatever has arrived.
    while (text.find('\n') == std::string::npos) {
      const uint64_t n = call("NetDll_recv", {handle, buffer, 64, 0});
      if (n == kFailed || n == 0) break;
      text.append(reinterpret_cast<const char*>(GuestToHost(buffer)), n);
    }
    return text.substr(0, text.find('\n'));
  }
  // The format must take the handle first, as %X, and may then take rest as %s; a format without
  // %s simply leaves rest unused. Text beyond 159 characters is cut off.
  std::string Line(const char* format, uint32_t handle, const std::string& rest = "") {
    char line[160];
    snprintf(line, sizeof line, format, handle, rest.c_str());
    return line;
  }
  NetCall call;
  // Tests that need a peer check its port for 0 first and stop there.
  uint16_t tcp_peer_ = 0;
  uint16_t udp_peer_ = 0;
};

TEST_F(LoopbackSockets, AGivenAddressIsBoundUnchanged) {
  testkit::LogCapture log;
  const uint32_t s = Socket(1);
  ASSERT_EQ(call("NetDll_bind", {s, GuestSockaddr("127.0.0.5", 0), 16}), 0u);
  // The log shows the requested port 0, not the one the host picked, because NetDll_bind prints
  // the record it passed to the host.
  EXPECT_EQ(log.Count(Line("] net: bind %X to 127.0.0.5:0 -> 0\n", s)), 1u) << log.Text();
  EXPECT_EQ(AddressOnly(LocalAddress(call, s)), "127.0.0.5");
}

TEST_F(LoopbackSockets, AnUnboundConnectIsBoundToThisCopyFirst) {
  ASSERT_NE(tcp_peer_, 0) << "no TCP peer: run through loopback_peer.py";
  testkit::LogCapture log;
  const uint32_t s = Socket(1);
  const std::string target = "127.0.0.3:" + std::to_string(tcp_peer_);
  ASSERT_EQ(call("NetDll_connect", {s, GuestSockaddr("127.0.0.3", tcp_peer_), 16}), 0u);
  EXPECT_EQ(log.Count(Line("] net: connect %X to %s -> 0 (error 0)\n", s, target)), 1u) << log.Text();
  const std::string local = LocalAddress(call, s);
  EXPECT_EQ(AddressOnly(local), "127.0.0.2");
  // Compares address and port as seen from both ends, so the peer confirms that the traffic really
  // leaves from the bound address.
  EXPECT_EQ(PeerSaw(s), local);
  const uint32_t peer = testkit::GuestScratch(16);
  EXPECT_EQ(call("NetDll_getpeername", {s, peer, 0}), 0u);
  EXPECT_EQ(GuestSockaddrText(peer), target);
  EXPECT_EQ(call("NetDll_closesocket", {s}), 0u);
}

TEST_F(LoopbackSockets, ABoundSocketIsNotBoundAgain) {
  ASSERT_NE(tcp_peer_, 0) << "no TCP peer: run through loopback_peer.py";
  const uint32_t s = Socket(1);
  ASSERT_EQ(call("NetDll_bind", {s, GuestSockaddr("127.0.0.5", 0), 16}), 0u);
  ASSERT_EQ(call("NetDll_connect", {s, GuestSockaddr("127.0.0.3", tcp_peer_), 16}), 0u);
  EXPECT_EQ(AddressOnly(PeerSaw(s)), "127.0.0.5");
}

TEST_F(LoopbackSockets, AConnectToAClosedPortFailsWithTheHostsError) {
  // Finds a port without a listener: the probe binds to port 0, reads back the number the host
  // chose and closes again. It never listens, so a connect to that port is refused.
  const SOCKET probe = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  inet_pton(AF_INET, "127.0.0.3", &at.sin_addr);
  ASSERT_EQ(bind(probe, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
  int length = sizeof at;
  getsockname(probe, reinterpret_cast<sockaddr*>(&at), &length);
  closesocket(probe);
  testkit::LogCapture log;
  const uint32_t s = Socket(1);
  // The host record holds the port in network order; the guest record helper and the expected log
  // text take it in host order.
  const uint16_t port = ntohs(at.sin_port);
  EXPECT_EQ(call("NetDll_connect", {s, GuestSockaddr("127.0.0.3", port), 16}), kFailed);
  // 10061 is WSAECONNREFUSED. The import saves it before logging, so the log call can't replace
  // the error the guest gets to see.
  EXPECT_EQ(call.LastError(), 10061);
  EXPECT_EQ(log.Count(Line("] net: connect %X to %s -> -1 (error 10061)\n", s, "127.0.0.3:" + std::to_string(port))),
            1u)
      << log.Text();
}

TEST_F(LoopbackSockets, AcceptIssuesAHandleAndWritesThePeer) {
  const uint32_t listener = Socket(1);
  ASSERT_EQ(call("NetDll_bind", {listener, GuestSockaddr("0.0.0.0", 0), 16}), 0u);
  ASSERT_EQ(listen(HostSocket(listener), 4), 0);  // the game's library has no listen import
  const std::string at = LocalAddress(call, listener);
  const uint16_t port = static_cast<uint16_t>(std::stoi(at.substr(at.find(':') + 1)));
  const SOCKET client = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in from{};
  from.sin_family = AF_INET;
  inet_pton(AF_INET, "127.0.0.4", &from.sin_addr);
  ASSERT_EQ(bind(client, reinterpret_cast<sockaddr*>(&from), sizeof from), 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  inet_pton(AF_INET, "127.0.0.2", &to.sin_addr);
  // The host completes the connection from the listen backlog, so this blocking connect returns
  // although accept is called only later on the same thread.
  ASSERT_EQ(connect(client, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
  // The 0xEE filling shows which bytes accept writes. With a length word of 8, only family, port
  // and address may change.
  const uint32_t peer = Filled(16, 0xEE);
  const uint32_t length = testkit::GuestScratch(4);
  StoreBE32(GuestToHost(length), 8);
  const uint64_t accepted = call("NetDll_accept", {listener, peer, length});
  ASSERT_NE(accepted, kFailed) << call.LastError();
  // Handles only grow and start at 0x100 in steps of 4, so the accepted one is above the
  // listener's and divisible by 4.
  EXPECT_GT(accepted, listener);
  EXPECT_EQ(accepted % 4, 0u);
  // The length word comes back as the full record size, 16, even though only 8 bytes were written.
  EXPECT_EQ(Word(length), 16u);
  EXPECT_EQ(AddressOnly(GuestSockaddrText(peer)), "127.0.0.4");
  EXPECT_EQ(Bytes(peer + 8, 8), std::vector<uint8_t>(8, 0xEE));
  const uint32_t name = testkit::GuestScratch(16);
  // Using the new handle in further imports proves that it stands for the accepted connection.
  EXPECT_EQ(call("NetDll_getpeername", {accepted, name, 0}), 0u);
  EXPECT_EQ(AddressOnly(GuestSockaddrText(name)), "127.0.0.4");
  send(client, "hi", 2, 0);
  const uint32_t buffer = testkit::GuestScratch(8);
  EXPECT_EQ(call("NetDll_recv", {accepted, buffer, 8, 0}), 2u);
  closesocket(client);
}

TEST_F(LoopbackSockets, DatagramsAreCountedAndLoggedInBursts) {
  ASSERT_NE(udp_peer_, 0) << "no UDP peer: run through loopback_peer.py";
  testkit::LogCapture log;
  const uint32_t s = Socket(2);
  ReceiveTimeout(s);
  const uint32_t to = GuestSockaddr("127.0.0.3", udp_peer_);
  const uint32_t data = testkit::GuestCString("ping");
  // Three datagrams go out but only two echoes are read below, so the sent and received counts
  // differ and can't be mixed up in the log line.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(call("NetDll_sendto", {s, data, 4, 0, to, 16}), 4u);
  const uint32_t buffer = testkit::GuestScratch(16);
  const uint32_t from = Filled(16, 0xEE);
  const uint32_t from_length = testkit::GuestScratch(4);
  for (int i = 0; i < 2; ++i) {
    // The length is an in and out word, so it is set again before each receive.
    StoreBE32(GuestToHost(from_length), 16);
    ASSERT_EQ(call("NetDll_recvfrom", {s, buffer, 16, 0, from, from_length}), 4u) << call.LastError();
  }
  const std::string peer = "127.0.0.3:" + std::to_string(udp_peer_);
  EXPECT_EQ(GuestSockaddrText(from), peer);
  // The family is a big-endian u16, so AF_INET (2) is stored as the bytes 0, 2.
  EXPECT_EQ(Bytes(from, 2), (std::vector<uint8_t>{0, 2}));
  EXPECT_EQ(Word(from_length), 16u);
  // Three sends to one peer give a single line. It prints the handle in decimal, while the burst
  // lines below print it in hex.
  EXPECT_EQ(log.Count("] net: sendto: socket " + std::to_string(s) + " to " + peer + "\n"), 1u) << log.Text();
  // The next burst is due 5 s after the last one; another socket's datagram
  // then logs every socket's counts.
  std::this_thread::sleep_for(std::chrono::milliseconds(5200));
  const uint32_t other = Socket(2);
  EXPECT_EQ(call("NetDll_sendto", {other, data, 4, 0, to, 16}), 4u);
  char line[200];
  // The first socket has been idle since the wait, yet its totals of 3 sent and 2 received must
  // appear in the burst.
  snprintf(line, sizeof line, "] net: socket %X sent 3 (last to %s), received 2 (last from %s)\n", s,
           peer.c_str(), peer.c_str());
  EXPECT_EQ(log.Count(line), 1u) << log.Text();
  // A socket that has received nothing has an empty "last from" text.
  snprintf(line, sizeof line, "] net: socket %X sent 1 (last to %s), received 0 (last from )\n", other,
           peer.c_str());
  EXPECT_EQ(log.Count(line), 1u) << log.Text();
}

TEST_F(LoopbackSockets, BroadcastAndNullAddressSends) {
  ASSERT_NE(udp_peer_, 0) << "no UDP peer: run through loopback_peer.py";
  testkit::LogCapture log;
  const uint32_t s = Socket(2);
  ReceiveTimeout(s);
  const uint32_t data = testkit::GuestCString("hello");
  // The socket never had its broadcast option set, yet the call must report all 5 bytes as sent.
  EXPECT_EQ(call("NetDll_sendto", {s, data, 5, 0, GuestSockaddr("255.255.255.255", udp_peer_), 16}), 5u);
  EXPECT_EQ(log.Count("socket " + std::to_string(s) + " to"), 0u) << log.Text();
  EXPECT_EQ(log.Count(Line("net: socket %X sent", s)), 0u) << log.Text();
  // A null destination on a connected socket is a plain send: the echo comes
  // back, and nothing is counted or logged for it.
  ASSERT_EQ(call("NetDll_connect", {s, GuestSockaddr("127.0.0.3", udp_peer_), 16}), 0u);
  // The zero address alone makes this a plain send; the length of 16 beside it doesn't matter.
  EXPECT_EQ(call("NetDll_sendto", {s, data, 5, 0, 0, 16}), 5u);
  const uint32_t buffer = testkit::GuestScratch(16);
  ASSERT_EQ(call("NetDll_recv", {s, buffer, 16, 0}), 5u) << call.LastError();
  EXPECT_EQ(testkit::ReadGuestCString(buffer), "hello");
  EXPECT_EQ(call("NetDll_send", {s, data, 5, 0}), 5u);
  ASSERT_EQ(call("NetDll_recv", {s, buffer, 16, 0}), 5u) << call.LastError();
  // The capture spans the whole test, so these two checks cover the broadcast, the null-address
  // send and NetDll_send together.
  EXPECT_EQ(log.Count("socket " + std::to_string(s) + " to"), 0u) << log.Text();
  EXPECT_EQ(log.Count(Line("net: socket %X sent", s)), 0u) << log.Text();
}

TEST_F(LoopbackSockets, OptionsPassedAndIgnored) {
  testkit::LogCapture log;
  const uint32_t s = Socket(2);
  const uint32_t value = testkit::GuestScratch(4);
  StoreBE32(GuestToHost(value), 1);
  // Option 0x1004 (4100) isn't in the list of passed options, so the call answers 0 without
  // reaching the host.
  for (int i = 0; i < 2; ++i) EXPECT_EQ(call("NetDll_setsockopt", {s, kSocketLevel, 0x1004, value, 4}), 0u);
  // An unknown handle succeeds too, because the option is checked before the socket is used. All
  // three calls produce the same text, which is logged once.
  EXPECT_EQ(call("NetDll_setsockopt", {0x9999, kSocketLevel, 0x1004, value, 4}), 0u);
  EXPECT_EQ(log.Count("] net: setsockopt level 65535 option 4100 ignored\n"), 1u) << log.Text();
  // A passed option with a null value is ignored as well, instead of failing with a fault.
  EXPECT_EQ(call("NetDll_setsockopt", {s, kSocketLevel, 0x1002, 0, 4}), 0u);
  EXPECT_EQ(log.Count("] net: setsockopt level 65535 option 4098 ignored\n"), 1u) << log.Text();

  // The receive buffer size from the single byte at r7 when r8 is 1: the host
  // reports what it reports for the same size set directly.
  const uint32_t one_byte = testkit::GuestScratch(4);
  // The byte 0xC8 is 200. Reading all four bytes by mistake would give 0xC8FFFFFF, a negative
  // size, so the comparison below would notice it.
  std::memcpy(GuestToHost(one_byte), "\xC8\xFF\xFF\xFF", 4);
  ASSERT_EQ(call("NetDll_setsockopt", {s, kSocketLevel, 0x1002, one_byte, 1}), 0u);
  const SOCKET direct = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  const int size = 200;
  setsockopt(direct, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&size), sizeof size);
  int got = 0, want = 0, length = sizeof got;
  getsockopt(HostSocket(s), SOL_SOCKET, SO_RCVBUF, reinterpret_cast<char*>(&got), &length);
  // getsockopt writes the length it used, so the variable is set again before each query.
  length = sizeof want;
  getsockopt(direct, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<char*>(&want), &length);
  closesocket(direct);
  EXPECT_EQ(got, want);

  // 1500 is 0x5DC; without the byte swap the host would get 0xDC050000, so an exact match proves
  // the conversion.
  StoreBE32(GuestToHost(value), 1500);
  ASSERT_EQ(call("NetDll_setsockopt", {s, kSocketLevel, 0x1005, value, 4}), 0u);
  DWORD timeout = 0;
  length = sizeof timeout;
  getsockopt(HostSocket(s), SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<char*>(&timeout), &length);
  EXPECT_EQ(timeout, 1500u);

  const uint32_t tcp = Socket(1);
  const uint32_t linger_value = testkit::GuestScratch(4);
  // Linger is two big-endian u16 values: 00 01 switches it on and 00 07 is seven seconds. Host
  // fields are filled one by one, not copied as a block.
  std::memcpy(GuestToHost(linger_value), "\x00\x01\x00\x07", 4);
  ASSERT_EQ(call("NetDll_setsockopt", {tcp, kSocketLevel, 0x80, linger_value, 4}), 0u);
  linger host{};
  length = sizeof host;
  getsockopt(HostSocket(tcp), SOL_SOCKET, SO_LINGER, reinterpret_cast<char*>(&host), &length);
  EXPECT_EQ(host.l_onoff, 1);
  EXPECT_EQ(host.l_linger, 7);

  // Unlike the ignored option above, 0x1005 reaches the host, which refuses the unknown handle
  // with 10038 (WSAENOTSOCK).
  EXPECT_EQ(call("NetDll_setsockopt", {0x9999, kSocketLevel, 0x1005, value, 4}), kFailed);
  EXPECT_EQ(call.LastError(), 10038);
}

TEST_F(LoopbackSockets, NonBlockingReceiveWithoutData) {
  const uint32_t s = Socket(2);
  // The bind is needed: Winsock refuses a receive on an unbound datagram socket with a different
  // error than "would block".
  ASSERT_EQ(call("NetDll_bind", {s, GuestSockaddr("0.0.0.0", 0), 16}), 0u);
  const uint32_t value = testkit::GuestScratch(4);
  StoreBE32(GuestToHost(value), 1);
  ASSERT_EQ(call("NetDll_ioctlsocket", {s, kFionbio, value}), 0u);
  // The import writes the value back after a successful call, so this also checks that it returns
  // in guest byte order.
  EXPECT_EQ(Word(value), 1u);
  const uint32_t buffer = testkit::GuestScratch(16);
  EXPECT_EQ(call("NetDll_recv", {s, buffer, 16, 0}), kFailed);
  // 10035 is WSAEWOULDBLOCK. The recvfrom below passes neither an address nor a length record,
  // which must be accepted.
  EXPECT_EQ(call.LastError(), 10035);
  EXPECT_EQ(call("NetDll_recvfrom", {s, buffer, 16, 0, 0, 0}), kFailed);
  EXPECT_EQ(call.LastError(), 10035);
}

TEST_F(LoopbackSockets, SelectWithoutKnownSocketsWaitsOutTheTimeOut) {
  // A guest set is a count word and 64 handle words: 4 + 64 * 4 = 260 bytes.
  const uint32_t set = testkit::GuestScratch(260);
  StoreBE32(GuestToHost(set), 2);
  // Issued handles are multiples of 4, so neither 0x7777 nor 0x777B can ever belong to a socket.
  StoreBE32(GuestToHost(set + 4), 0x7777);
  StoreBE32(GuestToHost(set + 8), 0x777B);
  const std::vector<uint8_t> before = Bytes(set, 260);
  const uint32_t timeout = testkit::GuestScratch(8);
  StoreBE32(GuestToHost(timeout), 1);
  StoreBE32(GuestToHost(timeout + 4), 500000);
  Clock::time_point start = Clock::now();
  // Winsock's select fails at once when it gets no sockets at all, so the wait has to be provided
  // separately. The time-out is 1 s plus 500000 µs; the check allows 50 ms less for timer
  // precision.
  EXPECT_EQ(call("NetDll_select", {0, set, 0, set, timeout}), 0u);
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(1450));
  EXPECT_EQ(Bytes(set, 260), before);
  // A negative time-out answers at once instead of sleeping for weeks.
  StoreBE32(GuestToHost(timeout), static_cast<uint32_t>(-1));
  StoreBE32(GuestToHost(timeout + 4), 0);
  start = Clock::now();
  EXPECT_EQ(call("NetDll_select", {0, set, 0, 0, timeout}), 0u);
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(30));
  // Without a time-out record select would normally wait for ever; with no known socket it must
  // answer 0 instead.
  EXPECT_EQ(call("NetDll_select", {0, set, 0, 0, 0}), 0u);
}

TEST_F(LoopbackSockets, SelectListsASocketOnceAndRewritesTheSets) {
  const uint32_t s = Socket(2);
  ASSERT_EQ(call("NetDll_bind", {s, GuestSockaddr("0.0.0.0", 0), 16}), 0u);
  const std::string at = LocalAddress(call, s);
  const uint16_t port = static_cast<uint16_t>(std::stoi(at.substr(at.find(':') + 1)));
  const uint32_t data = testkit::GuestCString("self");
  // The socket sends to its own address, which makes it readable without any peer. The idle socket
  // is bound too but gets nothing.
  ASSERT_EQ(call("NetDll_sendto", {s, data, 4, 0, GuestSockaddr("127.0.0.2", port), 16}), 4u);
  const uint32_t idle = Socket(2);
  ASSERT_EQ(call("NetDll_bind", {idle, GuestSockaddr("0.0.0.0", 0), 16}), 0u);
  const uint32_t reads = testkit::GuestScratch(260);
  // One ready socket listed twice, one unknown handle and one idle socket: the expected answer is
  // 1, not 2.
  const uint32_t handles[] = {s, 0x7777, s, idle};
  StoreBE32(GuestToHost(reads), 4);
  for (uint32_t i = 0; i < 4; ++i) StoreBE32(GuestToHost(reads + 4 + 4 * i), handles[i]);
  const uint32_t timeout = testkit::GuestScratch(8);
  StoreBE32(GuestToHost(timeout), 10);
  EXPECT_EQ(call("NetDll_select", {0, reads, 0, 0, timeout}), 1u);
  // The set is rewritten in place, with the new count in front and the ready handle moved to the
  // first slot.
  EXPECT_EQ(Word(reads), 1u);
  EXPECT_EQ(Word(reads + 4), s);
}

TEST_F(LoopbackSockets, AddressLengthRule) {
  const uint32_t s = Socket(1);
  ASSERT_EQ(call("NetDll_bind", {s, GuestSockaddr("127.0.0.5", 0), 16}), 0u);
  const uint32_t record = Filled(16, 0xEE);
  const uint32_t length = testkit::GuestScratch(4);
  // With room for 8 bytes, the record's last 8 bytes must keep their 0xEE filling while the length
  // word still becomes 16.
  StoreBE32(GuestToHost(length), 8);
  ASSERT_EQ(call("NetDll_getsockname", {s, record, length}), 0u);
  EXPECT_EQ(Word(length), 16u);
  EXPECT_EQ(Bytes(record, 2), (std::vector<uint8_t>{0, 2}));
  EXPECT_EQ(Bytes(record + 4, 4), (std::vector<uint8_t>{127, 0, 0, 5}));
  EXPECT_EQ(Bytes(record + 8, 8), std::vector<uint8_t>(8, 0xEE));
  // Without a length word the whole 16-byte record is written, so the tail turns from 0xEE to
  // zeros.
  ASSERT_EQ(call("NetDll_getsockname", {s, record, 0}), 0u);
  EXPECT_EQ(Bytes(record + 8, 8), std::vector<uint8_t>(8, 0));
  EXPECT_EQ(call("NetDll_getsockname", {0x9999, record, 0}), kFailed);
  EXPECT_EQ(call.LastError(), 10038);
  EXPECT_EQ(call("NetDll_recv", {0x9999, record, 16, 0}), kFailed);
  EXPECT_EQ(call.LastError(), 10038);
  EXPECT_EQ(call("NetDll_shutdown", {0x9999, 2}), kFailed);
  EXPECT_EQ(call.LastError(), 10038);
}

// One call with a single bad argument. run gets a live socket and an uncommitted address; what
// names the case in a failure message.
struct BadMemoryCase {
  const char* what;
  std::function<uint64_t(NetCall&, uint32_t socket, uint32_t outside)> run;
};

TEST_F(LoopbackSockets, BadGuestMemoryFailsWithFaultBeforeAnyHostCall) {
  testkit::LogCapture log;
  const uint32_t s = Socket(2);
  const uint32_t outside = UncommittedAddress();
  const uint32_t buffer = testkit::GuestScratch(16);
  const uint32_t edge = 0x7FBFFFF8;  // 8 committed bytes, then uncommitted pages
  // Makes sure the range really runs into uncommitted memory, as the case that starts at edge
  // would otherwise prove nothing.
  ASSERT_FALSE(GuestRangeCommitted(edge, 0x20000));
  const uint32_t to = GuestSockaddr("127.0.0.3", 9);
  const uint32_t length = testkit::GuestScratch(4);
  StoreBE32(GuestToHost(length), 16);
  const BadMemoryCase cases[] = {
      {"recv buffer", [&](NetCall& c, uint32_t h, uint32_t o) { return c("NetDll_recv", {h, o, 16, 0}); }},
      {"recv buffer past the end", [&](NetCall& c, uint32_t h, uint32_t) {
         // The first 8 bytes are committed, so a check of the start address alone would miss this
         // case; the whole length counts.
         return c("NetDll_recv", {h, edge, 0x20000, 0});
       }},
      {"send buffer", [&](NetCall& c, uint32_t h, uint32_t o) { return c("NetDll_send", {h, o, 16, 0}); }},
      {"sendto buffer", [&](NetCall& c, uint32_t h, uint32_t o) {
         return c("NetDll_sendto", {h, o, 16, 0, to, 16});
       }},
      {"sendto address", [&](NetCall& c, uint32_t h, uint32_t o) {
         return c("NetDll_sendto", {h, buffer, 16, 0, o, 16});
       }},
      {"recvfrom address", [&](NetCall& c, uint32_t h, uint32_t o) {
         return c("NetDll_recvfrom", {h, buffer, 16, 0, o, length});
       }},
      {"recvfrom length", [&](NetCall& c, uint32_t h, uint32_t o) {
         return c("NetDll_recvfrom", {h, buffer, 16, 0, buffer, o});
       }},
      {"bind address", [&](NetCall& c, uint32_t h, uint32_t o) { return c("NetDll_bind", {h, o, 16}); }},
      {"bind without address", [&](NetCall& c, uint32_t h, uint32_t) { return c("NetDll_bind", {h, 0, 16}); }},
      {"bind short address", [&](NetCall& c, uint32_t h, uint32_t) { return c("NetDll_bind", {h, to, 4}); }},
      {"connect without address", [&](NetCall& c, uint32_t h, uint32_t) {
         return c("NetDll_connect", {h, 0, 0});
       }},
      {"connect short address", [&](NetCall& c, uint32_t h, uint32_t) {
         // The record itself is good, but 7 bytes is one short of family, port and address (2 + 2
         // + 4).
         return c("NetDll_connect", {h, to, 7});
       }},
      {"accept address", [&](NetCall& c, uint32_t h, uint32_t o) { return c("NetDll_accept", {h, o, 0}); }},
      {"getsockname length", [&](NetCall& c, uint32_t h, uint32_t o) {
         return c("NetDll_getsockname", {h, buffer, o});
       }},
      {"getpeername address", [&](NetCall& c, uint32_t h, uint32_t o) {
         return c("NetDll_getpeername", {h, o, length});
       }},
      {"ioctl value", [&](NetCall& c, uint32_t h, uint32_t o) {
         return c("NetDll_ioctlsocket", {h, kFionbio, o});
       }},
      {"option value", [&](NetCall& c, uint32_t h, uint32_t o) {
         // The option has to be a passed one; for an ignored option the value is never looked at
         // and the call answers 0.
         return c("NetDll_setsockopt", {h, kSocketLevel, 0x1002, o, 4});
       }},
      {"select set", [&](NetCall& c, uint32_t, uint32_t o) { return c("NetDll_select", {0, o, 0, 0, 0}); }},
      {"select time-out", [&](NetCall& c, uint32_t, uint32_t o) {
         return c("NetDll_select", {0, 0, 0, 0, o});
       }},
  };
  for (const BadMemoryCase& c : cases) {
    // Clears the error, so that a 10014 (WSAEFAULT) left by the previous case can't satisfy the
    // check.
    SetLastSocketError(0);
    EXPECT_EQ(c.run(call, s, outside), kFailed) << c.what;
    EXPECT_EQ(call.LastError(), 10014) << c.what;
  }
  // Both imports log right after their host call, so the absence of a line shows that they
  // returned before it.
  EXPECT_EQ(log.Count("net: connect"), 0u) << log.Text();
  EXPECT_EQ(log.Count("net: bind"), 0u) << log.Text();
}

}  // namespace
