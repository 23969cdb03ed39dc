// Ping-pong datagrams between two guest sockets whose receives are queued and
// completed by the poll thread, against the same ping-pong with blocking raw
// Winsock receives, side by side.
#include <benchmark/benchmark.h>

#include <winsock2.h>

#include <cstdlib>

#include "net/online_settings.h"
#include "net/test_support/socket_helpers.h"
#include "runtime/kernel/objects/handle_table.h"
#include "runtime/kernel/objects/host_events.h"
#include "runtime/kernel/objects/waits.h"
#include "runtime/kernel/test_support/kernel_fixture.h"

namespace {
using namespace nettest;

// Online mode for this process, before anything reads the settings.
const bool g_online = (_putenv_s("VOSK_ONLINE", "1"), true);
constexpr uint32_t kDatagram = 64;
constexpr uint32_t kPending = 0x103;

void BM_RawBlockingPingPong(benchmark::State& state) {
  IsOnline();  // starts the host's sockets
  sockaddr_in at_a, at_b;
  const SOCKET a = RawLoopbackSocket(&at_a);
  const SOCKET b = RawLoopbackSocket(&at_b);
  char data[kDatagram] = {1};
  for (auto _ : state) {
    sendto(a, data, kDatagram, 0, reinterpret_cast<const sockaddr*>(&at_b), sizeof at_b);
    recv(b, data, kDatagram, 0);
    sendto(b, data, kDatagram, 0, reinterpret_cast<const sockaddr*>(&at_a), sizeof at_a);
    recv(a, data, kDatagram, 0);
  }
  closesocket(a);
  closesocket(b);
}
BENCHMARK(BM_RawBlockingPingPong)->UseRealTime();

struct GuestEnd {
  uint32_t handle = 0;
  uint32_t address = testkit::GuestScratch(16);
  uint32_t buffers = testkit::GuestScratch(8);
  uint32_t data = testkit::GuestScratch(kDatagram);
  uint32_t record = testkit::GuestScratch(32);
  uint32_t event = CreateHostEvent();
};

GuestEnd MakeEnd(NetCall& call) {
  GuestEnd end;
  end.handle = static_cast<uint32_t>(call("NetDll_socket", {2, 2, 17}));
  call("NetDll_bind", {end.handle, GuestSockaddr("0.0.0.0", 0), 16});
  call("NetDll_getsockname", {end.handle, end.address, 0});
  StoreBE32(GuestToHost(end.buffers), kDatagram);
  StoreBE32(GuestToHost(end.buffers + 4), end.data);
  StoreBE32(GuestToHost(end.record + 16), end.event);
  return end;
}

// Queues an overlapped receive on the end (no data is waiting yet).
bool QueueReceive(NetCall& call, const GuestEnd& end) {
  return call("NetDll_WSARecv", {end.handle, end.buffers, 1, 0, 0, end.record, 0}) == kFailed &&
         call.LastError() == 997;
}

// Waits on the record's event, as a game thread does.
void AwaitCompletion(PPCContext& ctx, const GuestEnd& end) {
  kernel::KObject* event = ObjectFromHandle(end.event);
  while (Word(end.record) == kPending) WaitForObjects(ctx, &event, 1, false, false, 0);
}

void BM_QueuedReceivePingPong(benchmark::State& state) {
  if (!g_online || !IsOnline()) {
    state.SkipWithError("online mode is off");
    return;
  }
  kerneltest::AsGuestThread guest;
  NetCall call;
  const GuestEnd a = MakeEnd(call);
  const GuestEnd b = MakeEnd(call);
  for (auto _ : state) {
    if (!QueueReceive(call, b) || !QueueReceive(call, a)) {
      state.SkipWithError("a receive was not queued");
      break;
    }
    call("NetDll_sendto", {a.handle, a.data, kDatagram, 0, b.address, 16});
    AwaitCompletion(call.ctx, b);
    call("NetDll_sendto", {b.handle, b.data, kDatagram, 0, a.address, 16});
    AwaitCompletion(call.ctx, a);
  }
  call("NetDll_closesocket", {a.handle});
  call("NetDll_closesocket", {b.handle});
}
BENCHMARK(BM_QueuedReceivePingPong)->UseRealTime();

}  // namespace
