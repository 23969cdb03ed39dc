// Kernel waits against native Win32 events: an uncontended wait on a
// signalled event (the KeWaitForSingleObject path: record lookup, then the
// wait), and the latency from setting an event on one thread to the waiter
// running on another (measured as half a ping-pong round trip).
#include <benchmark/benchmark.h>
#include <windows.h>

#include <atomic>
#include <thread>

#include "runtime/memory/guest_bytes.h"
#include "runtime/memory/guest_memory.h"
#include "runtime/kernel/objects/handle_table.h"
#include "runtime/kernel/objects/waits.h"
#include "runtime/startup_steps.h"

namespace {

// Writes an event record straight into guest memory, without a handle, and returns its guest
// address. The static makes the reservation run once per process, however many benchmarks call
// this; 0 means it failed.
uint32_t EventRecord(uint8_t type, bool signalled) {
  static const bool reserved = ReserveGuestMemory();
  if (!reserved) return 0;
  const uint32_t record = RuntimeHeapAlloc(16, 16);
  StoreBE8(GuestToHost(record), type);
  StoreBE32(GuestToHost(record + 4), signalled ? 1 : 0);
  return record;
}

// KeWaitForSingleObject(record, ..., no time-out) as the import does it.
uint32_t KernelWait(PPCContext& ctx, uint32_t record) {
  kernel::KObject* object = ObjectFromDispatcher(record);
  return WaitForObjects(ctx, &object, 1, false, false, 0);
}

// KeSetEvent(record) as the import does it.
void KernelSet(uint32_t record) { SetEventState(ObjectFromDispatcher(record), true); }

// A notification event stays signalled after a wait, so one record serves every iteration and no
// wait has to sleep.
void BM_KernelWaitSignalled(benchmark::State& state) {
  const uint32_t record = EventRecord(kernel::kTypeNotificationEvent, true);
  if (record == 0) return state.SkipWithError("no guest memory");
  PPCContext ctx{};
  for (auto _ : state) benchmark::DoNotOptimize(KernelWait(ctx, record));
}
BENCHMARK(BM_KernelWaitSignalled);

void BM_NativeWaitSignalled(benchmark::State& state) {
  // Manual reset and initially set, the native match for the notification event above.
  HANDLE event = CreateEventW(nullptr, TRUE, TRUE, nullptr);
  for (auto _ : state) benchmark::DoNotOptimize(WaitForSingleObject(event, INFINITE));
  CloseHandle(event);
}
BENCHMARK(BM_NativeWaitSignalled);

// Both events are of the synchronization type, so each satisfied wait resets its event and the
// next round has to wait for a new set.
void BM_KernelSetToWaiter(benchmark::State& state) {
  const uint32_t ping = EventRecord(kernel::kTypeSynchronizationEvent, false);
  const uint32_t pong = EventRecord(kernel::kTypeSynchronizationEvent, false);
  if (ping == 0) return state.SkipWithError("no guest memory");
  std::atomic<bool> stop{false};
  std::thread echo([&] {
    PPCContext ctx{};
    for (;;) {
      KernelWait(ctx, ping);
      if (stop.load()) return;
      KernelSet(pong);
    }
  });
  PPCContext ctx{};
  for (auto _ : state) {
    KernelSet(ping);
    KernelWait(ctx, pong);
  }
  // The flag must be set before this last ping: otherwise the echo thread could wake, read false,
  // answer and sleep again, and join would never return.
  stop = true;
  KernelSet(ping);
  echo.join();
  // Each iteration holds two hand-overs, hence the factor 2. With 1,000,000 iterations in 4 s the
  // rate is 500,000 per second, which inverts to 2 microseconds one way.
  state.counters["one way ns"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * 2,
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
// Real time is needed because this thread sleeps during much of a round trip, and CPU time would
// leave that out.
BENCHMARK(BM_KernelSetToWaiter)->UseRealTime();

void BM_NativeSetToWaiter(benchmark::State& state) {
  // FALSE, FALSE gives auto-reset events that start unset, like the synchronization events of the
  // kernel version.
  HANDLE ping = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  HANDLE pong = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  std::atomic<bool> stop{false};
  std::thread echo([&] {
    for (;;) {
      WaitForSingleObject(ping, INFINITE);
      if (stop.load()) return;
      SetEvent(pong);
    }
  });
  for (auto _ : state) {
    SetEvent(ping);
    WaitForSingleObject(pong, INFINITE);
  }
  stop = true;
  SetEvent(ping);
  echo.join();
  CloseHandle(ping);
  CloseHandle(pong);
  state.counters["one way ns"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * 2,
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_NativeSetToWaiter)->UseRealTime();

}  // namespace

