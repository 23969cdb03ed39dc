/*
 * Tests timers at two levels. The pass tests call FireDueTimers on their own list with made-up
 * times, so firing, re-arming and APC contents are exact and need no sleeping. The import tests go
 * through NtSetTimerEx and NtCancelTimer with real handles, the real timers thread and real waits.
 * Their long timeouts are only upper limits for a slow machine, while a timeout of 0 merely polls
 * the signal state.
 */
#include "runtime/kernel/time/kernel_timers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "runtime/binding/guest_import.h"
#include "runtime/kernel/time/guest_time.h"
#include "runtime/kernel/objects/handle_table.h"
#include "runtime/kernel/objects/named_objects.h"
#include "runtime/kernel/test_support/kernel_fixture.h"
#include "runtime/kernel/objects/waits.h"

namespace {
using namespace kerneltest;

// Nanoseconds in a millisecond, since due times are in nanoseconds while a timer's period is in
// milliseconds.
constexpr int64_t kMs = 1000000;

class TimerPass : public KernelTest {
 protected:
  // Runs passes at a fixed time until nothing more is due, as the "timers"
  // thread does after a stall; answers the number of passes that fired.
  int CatchUp(std::vector<kernel::KTimer*>& timers, int64_t now) {
    std::lock_guard<kernel::HostMutex> hold(KernelMutex);
    int passes = 0;
    for (;;) {
      // The two halves of the system time differ, 5 high and 7 low, so a swap of the APC's last
      // two arguments would show.
      const int64_t earliest = FireDueTimers(timers, now, 0x0000000500000007ull);
      ++passes;
      // A due time equal to now must go round again, because FireDueTimers fires at now >= due.
      // INT64_MAX, for no armed timer, also ends the loop.
      if (earliest > now) return passes;
    }
  }
};

TEST_F(TimerPass, OneShotTimerSignalsAndDisarms) {
  kernel::KTimer* timer = kernel::NewHostTimer(kernel::kTypeNotificationTimer);
  timer->armed = 1;
  timer->due_time = 100 * kMs;
  std::vector<kernel::KTimer*> timers = {timer};
  {
    std::lock_guard<kernel::HostMutex> hold(KernelMutex);
    // One millisecond early nothing fires and the pass answers the pending due time; at exactly
    // 100 ms the timer fires, and with nothing left armed the answer is INT64_MAX.
    EXPECT_EQ(FireDueTimers(timers, 99 * kMs, 0), 100 * kMs);
    EXPECT_EQ(timer->signalled, 0);
    EXPECT_EQ(FireDueTimers(timers, 100 * kMs, 0), INT64_MAX);
  }
  EXPECT_EQ(timer->signalled, 1);
  EXPECT_EQ(timer->armed, 0);
  EXPECT_EQ(SignalState(timer->header), 1);
}

TEST_F(TimerPass, PeriodicTimerCatchesUpOncePerElapsedPeriodWithApcs) {
  AsGuestThread owner;
  kernel::KTimer* timer = kernel::NewHostTimer(kernel::kTypeSynchronizationTimer);
  const int64_t t = 1000 * kMs;
  timer->armed = 1;
  timer->due_time = t;
  timer->period = 10;
  timer->apc_routine = 0x82001000;
  timer->apc_context = 0x1234;
  timer->apc_thread = owner.get();
  std::vector<kernel::KTimer*> timers = {timer};
  // First looked at 55 ms late: fires for T, T+10, ..., T+50.
  EXPECT_EQ(CatchUp(timers, t + 55 * kMs), 6);
  // Re-arming keeps to the original grid: T+60 follows T+50, where counting from the late pass
  // would have given T+65.
  EXPECT_EQ(timer->due_time, t + 60 * kMs);
  EXPECT_EQ(timer->armed, 1);
  ASSERT_EQ(owner.get()->apc_queue.size(), 6u);
  const kernel::ApcEntry& apc = owner.get()->apc_queue.front();
  EXPECT_EQ(apc.kapc, 0u);
  EXPECT_EQ(apc.routine, 0x82001000u);
  EXPECT_EQ(apc.argument1, 0x1234u);
  EXPECT_EQ(apc.argument2, 7u);  // the system time's low word
  EXPECT_EQ(apc.argument3, 5u);  // and its high word
  // Then every 10 ms again.
  EXPECT_EQ(CatchUp(timers, t + 60 * kMs), 1);
  EXPECT_EQ(timer->due_time, t + 70 * kMs);
  EXPECT_EQ(owner.get()->apc_queue.size(), 7u);
  std::lock_guard<kernel::HostMutex> hold(KernelMutex);
  owner.get()->apc_queue.clear();
}

TEST_F(TimerPass, UnarmedTimersAreSkipped) {
  kernel::KTimer* timer = kernel::NewHostTimer(kernel::kTypeNotificationTimer);
  // A due time of 0 is long past at 50 ms, so only the armed flag keeps this timer from firing.
  timer->due_time = 0;
  std::vector<kernel::KTimer*> timers = {timer};
  std::lock_guard<kernel::HostMutex> hold(KernelMutex);
  EXPECT_EQ(FireDueTimers(timers, 50 * kMs, 0), INT64_MAX);
  EXPECT_EQ(timer->signalled, 0);
}

class TimerImports : public KernelTest {
 protected:
  uint32_t NewTimer(uint8_t type) {
    const kernel::CreateResult made =
        kernel::CreateObject("", [type] { return kernel::NewHostTimer(type); });
    EXPECT_EQ(made.status, kStatusSuccess);
    return made.handle;
  }
  // Fills the registers as a guest caller would: handle, due time address, APC routine, APC
  // context, period and the address for the previous state. The fixed context 0x77 comes back as
  // the APC's first argument in TimerApcGoesToTheSettingThread.
  uint32_t SetTimer(uint32_t handle, uint32_t due_address, uint32_t period_ms,
                    uint32_t routine = 0, uint32_t previous_address = 0) {
    PPCContext ctx{};
    ctx.r3 = handle;
    ctx.r4 = due_address;
    ctx.r5 = routine;
    ctx.r7 = 0x77;
    ctx.r9 = period_ms;
    ctx.r10 = previous_address;
    FindGuestImport("NtSetTimerEx")(ctx, GuestBase());
    return static_cast<uint32_t>(ctx.r3);
  }
  uint32_t CancelTimer(uint32_t handle, uint32_t state_address) {
    PPCContext ctx{};
    ctx.r3 = handle;
    ctx.r4 = state_address;
    FindGuestImport("NtCancelTimer")(ctx, GuestBase());
    return static_cast<uint32_t>(ctx.r3);
  }
  uint32_t WaitOn(uint32_t handle, int64_t timeout) {
    kernel::KObject* object = ObjectFromHandle(handle);
    return WaitForObjects(ctx_, &object, 1, false, false, GuestTimeout(timeout));
  }
};

// A due time address of 0 leaves the timer disarmed, yet the call still succeeds and the timers
// thread is running afterwards.
TEST_F(TimerImports, SetWithoutDueTimeDisarmsAndStartsTheTimersThread) {
  const uint32_t timer = NewTimer(kernel::kTypeNotificationTimer);
  EXPECT_EQ(SetTimer(timer, 0, 0), kStatusSuccess);
  EXPECT_TRUE(TimerThreadStarted());
  EXPECT_EQ(static_cast<kernel::KTimer*>(ObjectFromHandle(timer))->armed, 0);
}

TEST_F(TimerImports, NotificationTimerFiresAndCancelKeepsItSignalled) {
  const uint32_t timer = NewTimer(kernel::kTypeNotificationTimer);
  const uint32_t state = RuntimeHeapAlloc(4, 4);
  EXPECT_EQ(SetTimer(timer, GuestTimeout(Ms(20)), 0, 0, state), kStatusSuccess);
  EXPECT_EQ(LoadBE32(GuestToHost(state)), 0u);
  EXPECT_EQ(WaitOn(timer, Ms(30000)), 0u);
  EXPECT_EQ(WaitOn(timer, 0), 0u);  // a notification timer stays signalled
  // Overwrites the state first, so the 1 read below must have been written by the cancel.
  // Cancelling reports the signal but doesn't clear it, as the next wait shows.
  StoreBE32(GuestToHost(state), 0xAAAAAAAA);
  EXPECT_EQ(CancelTimer(timer, state), kStatusSuccess);
  EXPECT_EQ(LoadBE32(GuestToHost(state)), 1u);
  EXPECT_EQ(WaitOn(timer, 0), 0u);
  // Setting it again clears the signal and reports the one it had.
  EXPECT_EQ(SetTimer(timer, GuestTimeout(Ms(60000)), 0, 0, state), kStatusSuccess);
  EXPECT_EQ(LoadBE32(GuestToHost(state)), 1u);
  // The new due time is a minute away, so a poll that times out proves that setting the timer
  // cleared the old signal.
  EXPECT_EQ(WaitOn(timer, 0), kWaitTimeout);
  EXPECT_EQ(CancelTimer(timer, 0), kStatusSuccess);
}

TEST_F(TimerImports, PeriodicSynchronisationTimerSignalsEachPeriodOnce) {
  const uint32_t timer = NewTimer(kernel::kTypeSynchronizationTimer);
  EXPECT_EQ(SetTimer(timer, GuestTimeout(Ms(5)), 10), kStatusSuccess);
  // A wait consumes the signal of a synchronisation timer, so three successful waits need three
  // firings, due about 5, 15 and 25 ms after the set.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(WaitOn(timer, Ms(30000)), 0u) << i;
  EXPECT_EQ(CancelTimer(timer, 0), kStatusSuccess);
}

TEST_F(TimerImports, TimerApcGoesToTheSettingThread) {
  AsGuestThread self;
  const uint32_t timer = NewTimer(kernel::kTypeNotificationTimer);
  EXPECT_EQ(SetTimer(timer, GuestTimeout(Ms(5)), 0, 0x82002000), kStatusSuccess);
  // There is no object to satisfy this alertable wait, so it is the timer's APC that must end it.
  // The same thread set the timer and waits here.
  EXPECT_EQ(WaitForObjects(ctx_, nullptr, 0, false, true, 0), kWaitUserApc);
  const auto ran = TakeRanApcs();
  ASSERT_EQ(ran.size(), 1u);
  EXPECT_EQ(ran[0].routine, 0x82002000u);
  EXPECT_EQ(ran[0].argument1, 0x77u);
}

TEST_F(TimerImports, OtherHandlesAreInvalid) {
  const kernel::CreateResult event =
      kernel::CreateObject("", [] { return kernel::NewHostEvent(0, false); });
  // An event is a live object of the wrong type, while 0x7FFFFFF0 stands for no object at all;
  // both must give the same status.
  EXPECT_EQ(SetTimer(event.handle, 0, 0), kStatusInvalidHandle);
  EXPECT_EQ(CancelTimer(event.handle, 0), kStatusInvalidHandle);
  EXPECT_EQ(SetTimer(0x7FFFFFF0, 0, 0), kStatusInvalidHandle);
}

}  // namespace
