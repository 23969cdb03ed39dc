// Overlapped socket calls online (net_overlapped_online_tests: this copy at
// 127.0.0.2, the UDP echo peer of loopback_peer.py at 127.0.0.3).
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "net/online_settings.h"
#include "net/socket_error.h"
#include "net/test_support/socket_helpers.h"
#include "runtime/kernel/objects/host_events.h"
#include "tests/support/log_capture.h"

namespace {
using namespace nettest;

// The value MarkPending stores in the status word while a receive is outstanding.
constexpr uint32_t kPending = 0x103;

// A guest overlapped record with its own event (status +0, bytes +4, event +16).
struct Record {
  uint32_t address = testkit::GuestScratch(32);
  uint32_t event = CreateHostEvent();
  // The handle goes where CompleteRecord and ResetRecordEvent look for it, so each record signals
  // an event of its own.
  Record() { StoreBE32(GuestToHost(address + 16), event); }
  uint32_t Status() const { return Word(address); }
  uint32_t BytesTransferred() const { return Word(address + 4); }
  // The event's state; clearing it answers the state it had.
  bool EventWasSet() const { return SetEventByHandle(event, false); }
  // Waits (at most 10 s) for the record to leave the pending state.
  bool Done() const {
    for (int i = 0; i < 1000 && Status() == kPending; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return Status() != kPending;
  }
};

// A GuestWsaBuf array over fresh buffers of the given lengths.
struct Buffers {
  uint32_t array = 0;
  std::vector<uint32_t> data;
  // Each buffer gets four bytes more than the length told to the guest call, all filled with 0xEE.
  // Lengths 10 and 100 allocate 14 and 104 bytes, and a write past the stated end shows up in the
  // last four.
  explicit Buffers(std::initializer_list<uint32_t> lengths) {
    array = testkit::GuestScratch(8 * static_cast<uint32_t>(lengths.size()));
    uint32_t i = 0;
    for (uint32_t length : lengths) {
      data.push_back(Filled(length + 4, 0xEE));
      StoreBE32(GuestToHost(array + 8 * i), length);
      StoreBE32(GuestToHost(array + 8 * i + 4), data.back());
      ++i;
    }
  }
  uint32_t count() const { return static_cast<uint32_t>(data.size()); }
};

// The tests need online mode and a running echo peer. Offline they are skipped, but online without
// a peer they fail, so that a wrongly started run isn't taken for a pass.
class LoopbackOverlapped : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!IsOnline()) GTEST_SKIP() << "runs in net_overlapped_online_tests";
    echo_port_ = PeerPort("GV_NET_PEER_UDP");
    ASSERT_NE(echo_port_, 0) << "no UDP peer: run through loopback_peer.py";
    echo_ = GuestSockaddr("127.0.0.3", echo_port_);
  }
  // Makes an IPv4 datagram socket (2, 2, 17) and binds it to the any-address with port 0, so the
  // host picks a free port and the tests don't collide.
  uint32_t UdpSocket() {
    const uint32_t s = static_cast<uint32_t>(call("NetDll_socket", {2, 2, 17}));
    EXPECT_EQ(call("NetDll_bind", {s, GuestSockaddr("0.0.0.0", 0), 16}), 0u);
    return s;
  }
  // The peer sends the same bytes back, so each call here leads to one incoming datagram on the
  // socket.
  void SendToEcho(uint32_t s, const std::string& text) {
    ASSERT_EQ(call("NetDll_sendto", {s, testkit::GuestCString(text), text.size(), 0, echo_, 16}), text.size());
  }
  // WSARecvFrom with the record as the ninth argument and the routine as the tenth.
  uint64_t RecvFrom(uint32_t s, const Buffers& b, uint32_t bytes, uint32_t flags, uint32_t from,
                    uint32_t from_length, uint32_t record, uint32_t routine = 0) {
    // The seven arguments in braces follow the unused first one in registers; the record and the
    // routine are placed on the guest stack by number.
    return call("NetDll_WSARecvFrom", {s, b.array, b.count(), bytes, flags, from, from_length},
                {{9, record}, {10, routine}});
  }
  // Builds a guest fd_set, a count word followed by handles, where 4 + 64 * 4 = 260 bytes is the
  // full size. The timeout is 10 seconds, and an answer of 1 means that the one socket listed has
  // data.
  bool WaitReadable(uint32_t s) {
    const uint32_t set = testkit::GuestScratch(260);
    StoreBE32(GuestToHost(set), 1);
    StoreBE32(GuestToHost(set + 4), s);
    const uint32_t timeout = testkit::GuestScratch(8);
    StoreBE32(GuestToHost(timeout), 10);
    return call("NetDll_select", {0, set, 0, 0, timeout}) == 1;
  }
  std::string Text(uint32_t address, uint32_t n) { return std::string(reinterpret_cast<char*>(GuestToHost(address)), n); }
  NetCall call;
  uint16_t echo_port_ = 0;
  uint32_t echo_ = 0;
};

// Follows a receive from the queue to its completion: the call fails with 997, the record stays
// pending until the echo arrives, and the poll thread then fills the data, sender, flags and
// record.
TEST_F(LoopbackOverlapped, AnIdleReceiveIsQueuedAndCompletedByThePollThread) {
  testkit::LogCapture log;
  const uint32_t s = UdpSocket();
  Record record;
  // Set beforehand, so that finding the event clear after the call shows that queueing cleared it.
  SetEventByHandle(record.event, true);
  Buffers buffers({200});
  // Filled with non-zero patterns, so that the later values must have been written by the
  // completion.
  const uint32_t bytes = Filled(4, 0xEE), flags = Filled(4, 0xFF), from = Filled(16, 0xEE);
  const uint32_t from_length = testkit::GuestScratch(4);
  StoreBE32(GuestToHost(from_length), 16);
  EXPECT_EQ(RecvFrom(s, buffers, bytes, flags, from, from_length, record.address), kFailed);
  EXPECT_EQ(call.LastError(), 997);
  EXPECT_EQ(record.Status(), kPending);
  // This check also clears the event, but it is clear already, so the final check sees the signal
  // of the completion.
  EXPECT_FALSE(record.EventWasSet());
  EXPECT_EQ(log.Count("] net: overlapped receives pending on socket " + std::to_string(s) + " (1 buffers, 200 bytes, overlapped " +
                      std::to_string(record.address) + ")\n"),
            1u)
      << log.Text();
  const std::string datagram(100, 'd');
  SendToEcho(s, datagram);
  ASSERT_TRUE(record.Done());
  EXPECT_EQ(record.Status(), 0u);
  EXPECT_EQ(record.BytesTransferred(), 100u);
  EXPECT_EQ(Text(buffers.data[0], 100), datagram);
  // The datagram is 100 bytes in a 200-byte buffer; the four bytes after it must still hold the
  // fill.
  EXPECT_EQ(Bytes(buffers.data[0] + 100, 4), std::vector<uint8_t>(4, 0xEE));
  EXPECT_EQ(GuestSockaddrText(from), "127.0.0.3:" + std::to_string(echo_port_));
  EXPECT_EQ(Word(from_length), 16u);
  EXPECT_EQ(Word(flags), 0u);
  EXPECT_TRUE(record.EventWasSet());
}

TEST_F(LoopbackOverlapped, AWaitingDatagramCompletesInTheCall) {
  const uint32_t s = UdpSocket();
  SendToEcho(s, "waiting");
  // The echo must have arrived before the receive is issued; otherwise the receive would be queued
  // and the call would answer failure.
  ASSERT_TRUE(WaitReadable(s));
  Record record;
  Buffers buffers({64});
  const uint32_t bytes = testkit::GuestScratch(4);
  EXPECT_EQ(RecvFrom(s, buffers, bytes, 0, 0, 0, record.address), 0u);
  // The length of "waiting" appears both in the caller's word and in the record.
  EXPECT_EQ(Word(bytes), 7u);
  EXPECT_EQ(record.Status(), 0u);
  EXPECT_EQ(record.BytesTransferred(), 7u);
  EXPECT_TRUE(record.EventWasSet());
  EXPECT_EQ(Text(buffers.data[0], 7), "waiting");
}

// Both receives are queued before anything is sent, so the order of completion depends on the
// queue. The two texts differ in length, 5 and 6 bytes, so a swap would show in the byte counts as
// well.
TEST_F(LoopbackOverlapped, QueuedReceivesCompleteOldestFirst) {
  const uint32_t s = UdpSocket();
  Record first, second;
  Buffers a({32}), b({32});
  EXPECT_EQ(RecvFrom(s, a, 0, 0, 0, 0, first.address), kFailed);
  EXPECT_EQ(RecvFrom(s, b, 0, 0, 0, 0, second.address), kFailed);
  SendToEcho(s, "first");
  SendToEcho(s, "second");
  ASSERT_TRUE(first.Done());
  ASSERT_TRUE(second.Done());
  EXPECT_EQ(Text(a.data[0], first.BytesTransferred()), "first");
  EXPECT_EQ(Text(b.data[0], second.BytesTransferred()), "second");
}

TEST_F(LoopbackOverlapped, ADatagramIsScatteredOverTheBuffersInOrder) {
  const uint32_t s = UdpSocket();
  const uint32_t timeout = testkit::GuestScratch(4);
  // Without a record the receive isn't queued but waits in the call. The receive timeout (option
  // 0x1006, 10000 ms) makes a lost echo fail the test instead of hanging it.
  StoreBE32(GuestToHost(timeout), 10000);
  ASSERT_EQ(call("NetDll_setsockopt", {s, 0xFFFF, 0x1006, timeout, 4}), 0u);
  const std::string datagram = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMN";  // 50 bytes
  SendToEcho(s, datagram);
  // The 50 bytes fill the first buffer with 10 and leave 40 for the second, whose other 60 stay
  // unused.
  Buffers buffers({10, 100});
  const uint32_t bytes = testkit::GuestScratch(4);
  ASSERT_EQ(call("NetDll_WSARecv", {s, buffers.array, 2, bytes, 0, 0, 0}), 0u) << call.LastError();
  EXPECT_EQ(Word(bytes), 50u);
  EXPECT_EQ(Text(buffers.data[0], 10), datagram.substr(0, 10));
  // The bytes behind the first buffer are intact, so the data went on in the second buffer and
  // didn't run over the end of the first.
  EXPECT_EQ(Bytes(buffers.data[0] + 10, 4), std::vector<uint8_t>(4, 0xEE));
  EXPECT_EQ(Text(buffers.data[1], 40), datagram.substr(10));
  EXPECT_EQ(Bytes(buffers.data[1] + 40, 4), std::vector<uint8_t>(4, 0xEE));
}

TEST_F(LoopbackOverlapped, TheResultCallWaitsOrAnswersIncomplete) {
  const uint32_t s = UdpSocket();
  Record record;
  Buffers buffers({64});
  ASSERT_EQ(RecvFrom(s, buffers, 0, 0, 0, 0, record.address), kFailed);
  const uint32_t bytes = Filled(4, 0xEE), flags = Filled(4, 0xEE);
  // With the wait argument at 0 a pending record answers at once with 996, and the bytes word
  // keeps its fill.
  EXPECT_EQ(call("NetDll_WSAGetOverlappedResult", {s, record.address, bytes, 0, flags}), 0u);
  EXPECT_EQ(call.LastError(), 996);
  EXPECT_EQ(Bytes(bytes, 4), std::vector<uint8_t>(4, 0xEE));
  SendToEcho(s, "result");
  // With the wait argument at 1 the call stays in its polling loop until the poll thread has
  // completed the record with the six bytes of "result".
  EXPECT_EQ(call("NetDll_WSAGetOverlappedResult", {s, record.address, bytes, 1, flags}), 1u);
  EXPECT_EQ(Word(bytes), 6u);
  EXPECT_EQ(Word(flags), 0u);
  StoreBE32(GuestToHost(record.address), 10054);  // a failed record answers its status
  EXPECT_EQ(call("NetDll_WSAGetOverlappedResult", {s, record.address, bytes, 0, 0}), 0u);
  EXPECT_EQ(call.LastError(), 10054);
  // A record address of 0 is refused with 10014 before the loop, so even a waiting call returns.
  EXPECT_EQ(call("NetDll_WSAGetOverlappedResult", {s, 0, bytes, 1, 0}), 0u);
  EXPECT_EQ(call.LastError(), 10014);
}

TEST_F(LoopbackOverlapped, CancelAndCloseAbortQueuedReceives) {
  const uint32_t s = UdpSocket();
  Record cancelled;
  Buffers buffers({64});
  ASSERT_EQ(RecvFrom(s, buffers, 0, 0, 0, 0, cancelled.address), kFailed);
  EXPECT_EQ(call("NetDll_WSACancelOverlappedIO", {s}), 0u);
  // Read without waiting: the cancel has to complete the record before it returns.
  EXPECT_EQ(cancelled.Status(), 995u);
  EXPECT_TRUE(cancelled.EventWasSet());
  // Nothing is queued any more, and cancelling still succeeds.
  EXPECT_EQ(call("NetDll_WSACancelOverlappedIO", {s}), 0u);
  // The cancelled receive no longer takes data: a datagram stays for a plain receive.
  SendToEcho(s, "kept");
  // Waits for the echo first, so that the plain receive finds it and the byte count of the
  // cancelled record is checked after data has come in.
  ASSERT_TRUE(WaitReadable(s));
  const uint32_t plain = testkit::GuestScratch(16);
  EXPECT_EQ(call("NetDll_recv", {s, plain, 16, 0}), 4u);
  EXPECT_EQ(cancelled.BytesTransferred(), 0u);

  Record closed;
  ASSERT_EQ(RecvFrom(s, buffers, 0, 0, 0, 0, closed.address), kFailed);
  EXPECT_EQ(call("NetDll_closesocket", {s}), 0u);
  // Closing the socket must also end a queued receive with 995; the test allows time for it here,
  // unlike after the cancel.
  ASSERT_TRUE(closed.Done());
  EXPECT_EQ(closed.Status(), 995u);
  EXPECT_TRUE(closed.EventWasSet());
}

TEST_F(LoopbackOverlapped, SendsCompleteInTheCall) {
  const uint32_t s = UdpSocket();
  Record record;
  // Two parts of 2 and 3 bytes, so a complete send reports 5.
  Buffers parts({2, 3});
  std::memcpy(GuestToHost(parts.data[0]), "ab", 2);
  std::memcpy(GuestToHost(parts.data[1]), "cde", 3);
  const uint32_t sent = testkit::GuestScratch(4);
  // The broadcast address sends nothing and reports everything sent.
  EXPECT_EQ(call("NetDll_WSASendTo", {s, parts.array, 2, sent, 0, GuestSockaddr("255.255.255.255", echo_port_), 16},
                 {{9, record.address}}),
            0u);
  // The count and the record look like those of a real send, though no datagram leaves.
  EXPECT_EQ(Word(sent), 5u);
  EXPECT_EQ(record.Status(), 0u);
  EXPECT_EQ(record.BytesTransferred(), 5u);
  EXPECT_TRUE(record.EventWasSet());
  // An addressed send gathers the buffers into one datagram.
  EXPECT_EQ(call("NetDll_WSASendTo", {s, parts.array, 2, sent, 0, echo_, 16}, {{9, 0}}), 0u);
  // One readable datagram holding all five bytes shows that the parts weren't sent separately.
  ASSERT_TRUE(WaitReadable(s));
  const uint32_t in = testkit::GuestScratch(16);
  EXPECT_EQ(call("NetDll_recv", {s, in, 16, 0}), 5u);
  EXPECT_EQ(Text(in, 5), "abcde");
  // Family 0: a plain send on the connected socket; WSASend the same.
  ASSERT_EQ(call("NetDll_connect", {s, echo_, 16}), 0u);
  // The address is a decoy: with its family overwritten by 0 it must be ignored. The echo can come
  // back only if the data went to the connected peer.
  const uint32_t family_zero = GuestSockaddr("10.9.9.9", 9);
  StoreBE16(GuestToHost(family_zero), 0);
  EXPECT_EQ(call("NetDll_WSASendTo", {s, parts.array, 2, sent, 0, family_zero, 16}, {{9, 0}}), 0u);
  ASSERT_TRUE(WaitReadable(s));
  EXPECT_EQ(call("NetDll_recv", {s, in, 16, 0}), 5u);
  // A count of 1 takes just the first part, so two bytes go out and two come back.
  EXPECT_EQ(call("NetDll_WSASend", {s, parts.array, 1, sent, 0, record.address, 0}), 0u);
  EXPECT_EQ(Word(sent), 2u);
  ASSERT_TRUE(WaitReadable(s));
  EXPECT_EQ(call("NetDll_recv", {s, in, 16, 0}), 2u);
}

// The last argument of WSARecv is the routine, and a non-zero one must not keep the receive from
// completing normally.
TEST_F(LoopbackOverlapped, ACompletionRoutineIsLoggedOnceAndNotCalled) {
  testkit::LogCapture log;
  const uint32_t s = UdpSocket();
  Buffers buffers({16});
  // Two rounds with a fresh record each, because one round couldn't show that the message isn't
  // repeated.
  for (int i = 0; i < 2; ++i) {
    Record record;
    ASSERT_EQ(call("NetDll_WSARecv", {s, buffers.array, 1, 0, 0, record.address, 0x82001234}), kFailed);
    SendToEcho(s, "routine");
    ASSERT_TRUE(record.Done());
    // The seven bytes of "routine" arrive through the record as in a receive without a routine.
    EXPECT_EQ(record.BytesTransferred(), 7u);
  }
  EXPECT_EQ(log.Count("] net: overlapped receive with a completion routine (not supported)\n"), 1u) << log.Text();
}

TEST_F(LoopbackOverlapped, BadGuestRecordsFailWithFaultAndQueueNothing) {
  testkit::LogCapture log;
  const uint32_t s = UdpSocket();
  const uint32_t outside = UncommittedAddress();
  Buffers good({16});
  // The entry itself lies in good memory and points outside it, so the array check passes and the
  // check of the buffer has to catch it.
  const uint32_t bad_buffer = testkit::GuestScratch(8);
  StoreBE32(GuestToHost(bad_buffer), 16);
  StoreBE32(GuestToHost(bad_buffer + 4), outside);
  Record record;
  // Each case has one bad address among good arguments, so the failure can be put down to that
  // address.
  const std::pair<const char*, std::function<uint64_t()>> cases[] = {
      {"buffer array", [&] { return call("NetDll_WSARecv", {s, outside, 1, 0, 0, record.address, 0}); }},
      {"a buffer", [&] { return call("NetDll_WSARecv", {s, bad_buffer, 1, 0, 0, record.address, 0}); }},
      {"the record", [&] { return call("NetDll_WSARecv", {s, good.array, 1, 0, 0, outside, 0}); }},
      {"bytes word", [&] { return call("NetDll_WSARecv", {s, good.array, 1, outside, 0, record.address, 0}); }},
      {"sender", [&] { return RecvFrom(s, good, 0, 0, outside, 0, record.address); }},
      {"send buffer", [&] { return call("NetDll_WSASend", {s, bad_buffer, 1, 0, 0, 0, 0}); }},
      {"send record", [&] { return call("NetDll_WSASend", {s, good.array, 1, 0, 0, outside, 0}); }},
      {"destination", [&] { return call("NetDll_WSASendTo", {s, good.array, 1, 0, 0, outside, 16}, {{9, 0}}); }},
  };
  for (const auto& [what, run] : cases) {
    // Cleared before each run, so that 10014 can't be left over from the case before.
    SetLastSocketError(0);
    EXPECT_EQ(run(), kFailed) << what;
    EXPECT_EQ(call.LastError(), 10014) << what;
  }
  // The line is logged when a receive is queued, so a count of 0 shows that no refused call got
  // that far.
  EXPECT_EQ(log.Count("overlapped receives pending on socket " + std::to_string(s) + " "), 0u) << log.Text();
  // With good addresses and an unknown handle the error is 10038, not the fault code.
  EXPECT_EQ(call("NetDll_WSARecv", {0x9999, good.array, 1, 0, 0, record.address, 0}), kFailed);
  EXPECT_EQ(call.LastError(), 10038);
}

}  // namespace
