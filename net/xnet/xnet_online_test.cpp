// XNet online, in a process started with VOSK_ONLINE=1, VOSK_NET_IP=127.0.0.2
// and VOSK_TULSK_HOST=10.0.0.5 (net_xnet_online_tests): local answers from
// this copy's settings.
#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "net/online_settings.h"
#include "net/socket_error.h"
#include "net/test_support/net_call.h"
#include "runtime/kernel/objects/host_events.h"
#include "services/xam/user/user_state.h"
#include "tests/support/log_capture.h"

namespace {
using namespace nettest;

// Addresses are compared as bytes in memory, first octet first, which is network order.
const std::vector<uint8_t> kThisCopy = {127, 0, 0, 2};
const std::vector<uint8_t> kServers = {10, 0, 0, 5};

class OnlineXNet : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!IsOnline()) GTEST_SKIP() << "runs in net_xnet_online_tests";
  }
  NetCall call;
};

// The event's state: clearing it answers the state it had.
bool EventWasSet(uint32_t event) { return SetEventByHandle(event, false); }

TEST_F(OnlineXNet, SettingsAndStatus) {
  uint32_t server = ServerAddress();
  EXPECT_EQ(std::vector<uint8_t>(reinterpret_cast<uint8_t*>(&server), reinterpret_cast<uint8_t*>(&server) + 4),
            kServers);
  EXPECT_TRUE(LoopbackRule());
  EXPECT_EQ(call("NetDll_XNetGetEthernetLinkStatus", {}), 11u);
  EXPECT_EQ(call("NetDll_XNetGetConnectStatus", {0, 0}), 2u);
  for (const char* zero : {"NetDll_XNetConnect", "NetDll_XNetRegisterKey", "NetDll_XNetUnregisterKey",
                           "NetDll_XNetUnregisterInAddr", "NetDll_XNetStartup", "NetDll_WSACleanup"}) {
    // 1, 2 and 3 are no usable guest pointers; these imports answer without looking at their
    // arguments.
    EXPECT_EQ(call(zero, {1, 2, 3}), 0u) << zero;
  }
}

TEST_F(OnlineXNet, LastErrorIsEachThreadsOwnSignExtended) {
  SetLastSocketError(10035);
  EXPECT_EQ(call.LastError(), 10035);
  SetLastSocketError(-5);
  // The int error is widened with its sign, so r3 holds 0xFFFFFFFFFFFFFFFB; a plain 32-bit value
  // would leave the upper half zero.
  EXPECT_EQ(call("NetDll_WSAGetLastError", {}), static_cast<uint64_t>(-5ll));
  // Starts at 1 so that the 0 expected below must come from the new thread, whose last error is
  // untouched by the -5 set here.
  int64_t other = 1;
  std::thread([&] {
    NetCall c;
    other = c.LastError();
  }).join();
  EXPECT_EQ(other, 0);
}

TEST_F(OnlineXNet, TitleAddressRecord) {
  // A null record only skips the writing; the status doesn't depend on it.
  EXPECT_EQ(call("NetDll_XNetGetTitleXnAddr", {0}), 0xeau);
  const uint32_t record = Filled(40, 0xAA);
  EXPECT_EQ(call("NetDll_XNetGetTitleXnAddr", {record}), 0xeau);
  const uint64_t xuid = OnlineXuid();
  // The layout is address (4 bytes), online address (4), port 0x0C02 (2), Ethernet address (6)
  // ending in the low 24 bits of the xuid, the xuid (8), the address again (4) and 8 zero bytes:
  // 36 in all.
  std::vector<uint8_t> expected = kThisCopy;
  expected.insert(expected.end(), kThisCopy.begin(), kThisCopy.end());
  expected.insert(expected.end(), {0x0C, 0x02, 0x00, 0x22, 0x48, static_cast<uint8_t>(xuid >> 16),
                                   static_cast<uint8_t>(xuid >> 8), static_cast<uint8_t>(xuid)});
  // Pushes the xuid from its top byte down, the order StoreBE64 writes.
  for (int shift = 56; shift >= 0; shift -= 8) expected.push_back(static_cast<uint8_t>(xuid >> shift));
  expected.insert(expected.end(), kThisCopy.begin(), kThisCopy.end());
  expected.insert(expected.end(), 8, 0);
  EXPECT_EQ(Bytes(record, 36), expected);
  EXPECT_EQ(Bytes(record + 36, 4), std::vector<uint8_t>(4, 0xAA));
}

TEST_F(OnlineXNet, AddressLookups) {
  testkit::LogCapture log;
  const uint32_t peer_a = testkit::GuestScratch(36);
  const uint32_t peer_b = testkit::GuestScratch(36);
  // Only the first 4 bytes of a peer record are set, since the look-up reads nothing beyond them.
  std::memcpy(GuestToHost(peer_a), "\xC0\xA8\x01\x07", 4);
  std::memcpy(GuestToHost(peer_b), "\x0A\x01\x02\x03", 4);
  const uint32_t out = Filled(8, 0xEE);
  // The output word is the third argument, r6. Both pointers are checked before anything is
  // copied, so the fill in out survives either refusal.
  EXPECT_EQ(call("NetDll_XNetXnAddrToInAddr", {0, 0, out}), 10022u);
  EXPECT_EQ(call("NetDll_XNetXnAddrToInAddr", {peer_a, 0, 0}), 10022u);
  EXPECT_EQ(Bytes(out, 8), std::vector<uint8_t>(8, 0xEE));
  // Three equal look-ups leave one log line, because LogNetOnce is given the same text; the other
  // peer's address makes a new text and so a second line.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(call("NetDll_XNetXnAddrToInAddr", {peer_a, 0, out}), 0u);
  EXPECT_EQ(Bytes(out, 4), (std::vector<uint8_t>{192, 168, 1, 7}));
  EXPECT_EQ(call("NetDll_XNetXnAddrToInAddr", {peer_b, 0, out}), 0u);
  EXPECT_EQ(Bytes(out, 4), (std::vector<uint8_t>{10, 1, 2, 3}));
  EXPECT_EQ(log.Count("] net: XnAddrToInAddr 192.168.1.7\n"), 1u) << log.Text();
  EXPECT_EQ(log.Count("] net: XnAddrToInAddr 10.1.2.3\n"), 1u) << log.Text();

  // The address is passed as a number with its first octet in the high byte, so storing 0x0A000005
  // big-endian gives 10, 0, 0, 5.
  EXPECT_EQ(call("NetDll_XNetServerToInAddr", {0x0A000005, 7, out}), 0u);
  EXPECT_EQ(Bytes(out, 4), kServers);
  // A null output word is skipped and the call still succeeds. The log text is the same as before,
  // so the count below stays 1.
  EXPECT_EQ(call("NetDll_XNetServerToInAddr", {0x0A000005, 7, 0}), 0u);
  EXPECT_EQ(log.Count("] net: ServerToInAddr 10.0.0.5 service 7\n"), 1u) << log.Text();

  for (int i = 0; i < 2; ++i) EXPECT_EQ(call("NetDll_XnpLogonGetStatus", {}), 0u);
  EXPECT_EQ(log.Count("] net: XnpLogonGetStatus asked\n"), 1u);
}

TEST_F(OnlineXNet, KeysAndRandomBytes) {
  std::set<std::vector<uint8_t>> kids;
  for (int i = 0; i < 16; ++i) {
    // The identifier takes 8 bytes and the key 16; the 4 filled bytes after each show an overrun.
    const uint32_t kid = Filled(12, 0xAA);
    const uint32_t key = Filled(20, 0xAA);
    ASSERT_EQ(call("NetDll_XNetCreateKey", {kid, key}), 0u);
    // The import clears this byte after the random fill, so it must be 0 in each round.
    EXPECT_EQ(*GuestToHost(kid), 0u);
    EXPECT_EQ(Bytes(kid + 8, 4), std::vector<uint8_t>(4, 0xAA));
    EXPECT_EQ(Bytes(key + 16, 4), std::vector<uint8_t>(4, 0xAA));
    kids.insert(Bytes(kid, 8));
  }
  // Two different identifiers are enough to rule out a constant answer. Sixteen equal draws of
  // seven random bytes are practically impossible.
  EXPECT_GT(kids.size(), 1u);
  EXPECT_EQ(call("NetDll_XNetCreateKey", {0, 0}), 0u);

  const uint32_t a = Filled(68, 0xAA);
  const uint32_t b = Filled(64, 0xAA);
  EXPECT_EQ(call("NetDll_XNetRandom", {a, 64}), 0u);
  EXPECT_EQ(call("NetDll_XNetRandom", {b, 64}), 0u);
  EXPECT_NE(Bytes(a, 64), Bytes(b, 64));
  EXPECT_EQ(Bytes(a + 64, 4), std::vector<uint8_t>(4, 0xAA));
  // A count of 0 is answered before the buffer is checked, so a null buffer is fine here.
  EXPECT_EQ(call("NetDll_XNetRandom", {0, 0}), 0u);
}

TEST_F(OnlineXNet, ManyThreadsDrawDistinctRandomBytes) {
  constexpr int kThreads = 4;
  uint32_t blocks[kThreads];
  // The blocks are taken on the main thread before the workers start, so the threads share only
  // the random source.
  for (uint32_t& block : blocks) block = testkit::GuestScratch(4096);
  std::vector<std::thread> threads;
  for (uint32_t block : blocks) {
    threads.emplace_back([block] {
      // Each thread has its own NetCall, because a call overwrites the registers in its context.
      NetCall c;
      for (uint32_t at = 0; at < 4096; at += 256) c("NetDll_XNetRandom", {block + at, 256});
    });
  }
  for (std::thread& t : threads) t.join();
  std::set<std::vector<uint8_t>> chunks;
  for (uint32_t block : blocks) {
    for (uint32_t at = 0; at < 4096; at += 256) chunks.insert(Bytes(block + at, 256));
  }
  // 4096 / 256 gives 16 chunks per thread, 64 in all. Two equal chunks would merge in the set and
  // lower the count, as when two threads draw the same part of the sequence.
  EXPECT_EQ(chunks.size(), static_cast<size_t>(kThreads * 16));
}

TEST_F(OnlineXNet, BadGuestBuffersAreNotTouched) {
  const uint32_t outside = UncommittedAddress();
  EXPECT_EQ(call("NetDll_XNetRandom", {outside, 16}), 10014u);
  // A buffer that runs from committed scratch memory into uncommitted pages.
  const uint32_t edge = 0x7FBFFFF0;
  // Checks the set-up itself: the 16 bytes end at 0x7FC00000, and the longer range has to reach
  // uncommitted pages or the next call would prove nothing.
  ASSERT_TRUE(GuestRangeCommitted(edge, 16));
  ASSERT_FALSE(GuestRangeCommitted(edge, 0x20000));
  std::memset(GuestToHost(edge), 0xAA, 16);
  EXPECT_EQ(call("NetDll_XNetRandom", {edge, 0x20000}), 10014u);
  // The whole range is checked before the first write, so even the committed start keeps its fill.
  EXPECT_EQ(Bytes(edge, 16), std::vector<uint8_t>(16, 0xAA));
  EXPECT_EQ(call("NetDll_XNetCreateKey", {outside, 0}), 10014u);
  // This import reports the console's status, not a memory error, so a bad record is left alone
  // and the answer stays 0xea.
  EXPECT_EQ(call("NetDll_XNetGetTitleXnAddr", {outside}), 0xeau);
  EXPECT_EQ(call("NetDll_XNetXnAddrToInAddr", {outside, 0, outside}), 10022u);
}

TEST_F(OnlineXNet, DnsAnswersTheServersForEveryName) {
  testkit::LogCapture log;
  const uint32_t event = CreateHostEvent();
  ASSERT_NE(event, 0u);
  const uint32_t out = testkit::GuestScratch(4);
  const uint32_t name = testkit::GuestCString("tulsk.example.net");
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(call("NetDll_XNetDnsLookup", {name, event, out}), 0u);
    // Reading the state also clears it, so the second round needs a new signal from its own
    // look-up.
    EXPECT_TRUE(EventWasSet(event));
    const uint32_t answer = Word(out);
    ASSERT_NE(answer, 0u);
    // Status 0 and a count of 1, both big-endian, then one address and 28 zero bytes: 40 in all.
    // The zeros must hold in the second round too, when the heap may hand out the block just
    // released.
    std::vector<uint8_t> expected = {0, 0, 0, 0, 0, 0, 0, 1};
    expected.insert(expected.end(), kServers.begin(), kServers.end());
    expected.insert(expected.end(), 28, 0);
    EXPECT_EQ(Bytes(answer, 40), expected);
    EXPECT_EQ(call("NetDll_XNetDnsRelease", {answer}), 0u);
  }
  // DNS look-ups are logged each time, not once per text, so two rounds give two lines.
  EXPECT_EQ(log.Count("] net: DNS 'tulsk.example.net' -> 10.0.0.5\n"), 2u) << log.Text();
  // A null name reads as empty text, as does the uncommitted one below; the null event and output
  // word are skipped.
  EXPECT_EQ(call("NetDll_XNetDnsLookup", {0, 0, 0}), 0u);
  EXPECT_EQ(call("NetDll_XNetDnsLookup", {UncommittedAddress(), 0, out}), 0u);
  EXPECT_EQ(log.Count("] net: DNS '' -> 10.0.0.5\n"), 2u) << log.Text();
  EXPECT_EQ(call("NetDll_XNetDnsRelease", {0}), 0u);
}

TEST_F(OnlineXNet, QosAnswersEveryTargetWithFixedFigures) {
  testkit::LogCapture log;
  const uint32_t event = CreateHostEvent();
  const uint32_t out = testkit::GuestScratch(4);
  // r4 asks for 2 consoles and r8 for 1 server, hence 3 entries. Arguments 12 and 13 go on the
  // guest stack at r1 + 0x6C and r1 + 0x74.
  ASSERT_EQ(call("NetDll_XNetQosLookup", {2, 0, 0, 0, 1, 0, 0}, {{12, event}, {13, out}}), 0u);
  EXPECT_TRUE(EventWasSet(event));
  const uint32_t answer = Word(out);
  ASSERT_NE(answer, 0u);
  EXPECT_EQ(Word(answer), 3u);
  EXPECT_EQ(Word(answer + 4), 0u);
  // Flags 3, 4 probes sent and 4 received, 20 ms minimum and 25 ms median, then 10000000 bits per
  // second (0x00989680) in each direction.
  const std::vector<uint8_t> entry = {3,    0, 0,    4,    0,    4,    0,    0, 0, 0, 0, 0,
                                      0,    20, 0,   25,   0x00, 0x98, 0x96, 0x80,
                                      0x00, 0x98, 0x96, 0x80};
  // The entries follow an 8-byte header, so they start at 8, 32 and 56.
  for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(Bytes(answer + 8 + 24 * i, 24), entry) << i;
  EXPECT_EQ(call("NetDll_XNetQosRelease", {answer}), 0u);

  ASSERT_EQ(call("NetDll_XNetQosLookup", {0, 0, 0, 0, 0}, {{12, 0}, {13, out}}), 0u);
  const uint32_t empty = Word(out);
  ASSERT_NE(empty, 0u);
  // A look-up without targets still gets a block with room for one entry, 8 + 24 = 32 bytes, and
  // all of it reads zero.
  EXPECT_EQ(Bytes(empty, 32), std::vector<uint8_t>(32, 0));
  EXPECT_EQ(call("NetDll_XNetQosRelease", {empty}), 0u);
  // Repeats the empty look-up so that the count of 1 below shows that equal texts are logged once.
  ASSERT_EQ(call("NetDll_XNetQosLookup", {0, 0, 0, 0, 0}, {{12, 0}, {13, out}}), 0u);
  EXPECT_EQ(log.Count("] net: QosLookup of 2 consoles and 1 servers\n"), 1u) << log.Text();
  EXPECT_EQ(log.Count("] net: QosLookup of 0 consoles and 0 servers\n"), 1u) << log.Text();

  ASSERT_EQ(call("NetDll_XNetQosServiceLookup", {0, event, out}), 0u);
  EXPECT_TRUE(EventWasSet(event));
  const uint32_t service = Word(out);
  EXPECT_EQ(Word(service), 1u);
  EXPECT_EQ(Bytes(service + 8, 24), entry);
  EXPECT_EQ(call("NetDll_XNetQosRelease", {service}), 0u);
  EXPECT_EQ(call("NetDll_XNetQosRelease", {0}), 0u);
  // The fifth argument is r8, where the import reads its flags.
  for (int i = 0; i < 2; ++i) EXPECT_EQ(call("NetDll_XNetQosListen", {0, 0, 0, 0, 5}), 0u);
  EXPECT_EQ(log.Count("] net: QosServiceLookup\n"), 1u);
  EXPECT_EQ(log.Count("] net: QosListen flags 5\n"), 1u);
}

TEST_F(OnlineXNet, QosLookupTooLargeForTheHeapWritesNothing) {
  testkit::LogCapture log;
  const uint32_t event = CreateHostEvent();
  const uint32_t out = Filled(4, 0xEE);
  // The two counts are added in 64 bits, giving 8589934590 entries, whose size doesn't fit in 32
  // bits. A 32-bit sum would have wrapped to 0xFFFFFFFE.
  EXPECT_EQ(call("NetDll_XNetQosLookup", {0xFFFFFFFF, 0, 0, 0, 0xFFFFFFFF}, {{12, event}, {13, out}}), 0u);
  // 0x08000000 entries need 0xC0000008 bytes, which does fit in 32 bits, so here the heap itself
  // has to refuse.
  EXPECT_EQ(call("NetDll_XNetQosLookup", {0x08000000, 0, 0, 0, 0}, {{12, event}, {13, out}}), 0u);
  EXPECT_EQ(Bytes(out, 4), std::vector<uint8_t>(4, 0xEE));
  // Without a block nothing is delivered: the event stays clear although both calls answered 0.
  EXPECT_FALSE(EventWasSet(event));
  // The message names the number of entries, so the two failures have different texts and both are
  // logged.
  EXPECT_EQ(log.Count("net: QoS answers can't be made"), 2u) << log.Text();
}

}  // namespace
