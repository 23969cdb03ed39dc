// A UDP round trip between two guest sockets through NetDll_sendto and
// NetDll_recvfrom (handle lookup, address records, traffic counters) against
// the same round trip with raw Winsock calls, side by side.
#include <benchmark/benchmark.h>

#include <winsock2.h>

#include <cstdlib>

#include "net/online_settings.h"
#include "net/test_support/socket_helpers.h"

namespace {
using namespace nettest;

// Online mode for this process, before anything reads the settings.
const bool g_online = (_putenv_s("VOSK_ONLINE", "1"), true);
constexpr uint32_t kDatagram = 64;

// One thread plays both ends: a sends 64 bytes to b, and b sends back what it received. An
// iteration is thus two sends and two receives, the baseline for the guest benchmark below.
void BM_RawWinsockRoundTrip(benchmark::State& state) {
  IsOnline();  // starts the host's sockets
  sockaddr_in at_a, at_b;
  const SOCKET a = RawLoopbackSocket(&at_a);
  const SOCKET b = RawLoopbackSocket(&at_b);
  char out[kDatagram] = {1, 2, 3};
  char in[kDatagram];
  for (auto _ : state) {
    sockaddr_in from{};
    int length = sizeof from;
    sendto(a, out, kDatagram, 0, reinterpret_cast<const sockaddr*>(&at_b), sizeof at_b);
    if (recvfrom(b, in, kDatagram, 0, reinterpret_cast<sockaddr*>(&from), &length) != kDatagram) {
      // SkipWithError only marks the run as failed; the break leaves the loop and still reaches
      // the closesocket calls.
      state.SkipWithError("raw receive failed");
      break;
    }
    // recvfrom reads this as the room for the address and overwrites it with the size used, so it
    // is set again before the second receive.
    length = sizeof from;
    sendto(b, in, kDatagram, 0, reinterpret_cast<const sockaddr*>(&at_a), sizeof at_a);
    if (recvfrom(a, in, kDatagram, 0, reinterpret_cast<sockaddr*>(&from), &length) != kDatagram) {
      state.SkipWithError("raw receive failed");
      break;
    }
  }
  closesocket(a);
  closesocket(b);
}
// Wall time is measured because a thread waiting in a receive uses hardly any processor time.
BENCHMARK(BM_RawWinsockRoundTrip)->UseRealTime();

// Sockets, buffers and addresses are made before the loop, so an iteration times just the four
// guest calls and the two stores of the length word.
void BM_GuestSocketRoundTrip(benchmark::State& state) {
  if (!g_online || !IsOnline()) {
    state.SkipWithError("online mode is off");
    return;
  }
  NetCall call;
  const uint32_t a = static_cast<uint32_t>(call("NetDll_socket", {2, 2, 17}));
  const uint32_t b = static_cast<uint32_t>(call("NetDll_socket", {2, 2, 17}));
  // Port 0 lets the host choose a free port for each socket, so the peers' addresses have to be
  // asked for with getsockname after the bind.
  const uint32_t any = GuestSockaddr("0.0.0.0", 0);
  call("NetDll_bind", {a, any, 16});
  call("NetDll_bind", {b, any, 16});
  const uint32_t at_a = testkit::GuestScratch(16);
  const uint32_t at_b = testkit::GuestScratch(16);
  const uint32_t length = testkit::GuestScratch(4);
  StoreBE32(GuestToHost(length), 16);
  call("NetDll_getsockname", {a, at_a, length});
  call("NetDll_getsockname", {b, at_b, length});
  const uint32_t out = testkit::GuestScratch(kDatagram);
  const uint32_t in = testkit::GuestScratch(kDatagram);
  const uint32_t from = testkit::GuestScratch(16);
  for (auto _ : state) {
    // NetDll_recvfrom writes at most this many bytes of the sender's record; 16 asks for all of
    // it. Both directions share the word.
    StoreBE32(GuestToHost(length), 16);
    call("NetDll_sendto", {a, out, kDatagram, 0, at_b, 16});
    // A failed call answers -1, so this one comparison catches failures as well as datagrams of
    // the wrong size.
    if (call("NetDll_recvfrom", {b, in, kDatagram, 0, from, length}) != kDatagram) {
      state.SkipWithError("guest receive failed");
      break;
    }
    StoreBE32(GuestToHost(length), 16);
    call("NetDll_sendto", {b, in, kDatagram, 0, at_a, 16});
    if (call("NetDll_recvfrom", {a, in, kDatagram, 0, from, length}) != kDatagram) {
      state.SkipWithError("guest receive failed");
      break;
    }
  }
  call("NetDll_closesocket", {a});
  call("NetDll_closesocket", {b});
}
BENCHMARK(BM_GuestSocketRoundTrip)->UseRealTime();

}  // namespace
