/*
 * Keeps a list of timers and runs one host thread that fires those that are due. ArmTimer adds a
 * timer and wakes the thread; the thread makes a pass with FireDueTimers and sleeps until the
 * earliest due time that pass answers. List, timers and started flag are all guarded by
 * KernelMutex, which the thread gives up only while it waits.
 */
#include "runtime/kernel/time/kernel_timers.h"

#include <windows.h>

#include <mutex>

#include "runtime/kernel/threads/guest_thread.h"
#include "runtime/kernel/time/guest_time.h"
#include "runtime/kernel/objects/kernel_mutex.h"
#include "runtime/log/log.h"

namespace {
// Every timer ever armed, in order of first arming; never shrinks.
std::vector<kernel::KTimer*>& TimerList() {
  // Allocated and never deleted, so the list outlives static destruction while the endless timers
  // thread may still be using it.
  static auto* list = new std::vector<kernel::KTimer*>();
  return *list;
}

constinit kernel::HostConditionVariable g_timers_wake;
bool g_timers_started = false;  // under KernelMutex

DWORD WINAPI TimerThread(void*) {
  RegisterThread("timers");
  std::unique_lock<kernel::HostMutex> lock(KernelMutex);
  for (;;) {
    const int64_t now = NowNs();
    const int64_t earliest = FireDueTimers(TimerList(), now, HostFileTime());
    if (earliest == INT64_MAX) {
      // Nothing is armed, so only the notify in ArmTimer can end this sleep.
      g_timers_wake.wait(lock);
      continue;
    }
    const int64_t delta = earliest - now;
    // A delta below 1 means a periodic timer is still behind, so the next pass follows at once
    // without a wait.
    if (delta >= 1) g_timers_wake.wait_for_ns(lock, delta);
  }
}

void StartTimerThreadLocked() {
  HANDLE thread = CreateThread(nullptr, 0, &TimerThread, nullptr, 0, nullptr);
  if (thread == nullptr) {
    Log("kernel: the timers thread could not be started (error %lu)", GetLastError());
    return;  // the next ArmTimer tries again
  }
  CloseHandle(thread);
  g_timers_started = true;
}
}  // namespace

void ArmTimer(kernel::KTimer* timer) {
  if (!timer->listed) {
    timer->listed = true;
    TimerList().push_back(timer);
  }
  // The caller holds KernelMutex, so a new thread can't make its first pass before the timer is
  // listed and the mutex released.
  if (!g_timers_started) StartTimerThreadLocked();
  g_timers_wake.notify_all();
}

bool TimerThreadStarted() {
  std::lock_guard<kernel::HostMutex> hold(KernelMutex);
  return g_timers_started;
}

int64_t FireDueTimers(std::vector<kernel::KTimer*>& timers, int64_t now_ns, uint64_t file_time) {
  int64_t earliest = INT64_MAX;
  for (kernel::KTimer* timer : timers) {
    if (!timer->armed) continue;
    if (now_ns >= timer->due_time) {
      timer->signalled = 1;
      timer->PushState();
      if (timer->apc_routine != 0 && timer->apc_thread != nullptr) {
        QueueApc(*timer->apc_thread,
                 {0, timer->apc_routine, timer->apc_context, static_cast<uint32_t>(file_time),
                  static_cast<uint32_t>(file_time >> 32)});
      }
      if (timer->period == 0) {
        timer->armed = 0;
        NotifyKernelWaiters();
        continue;
      }
      const int64_t period_ns = static_cast<int64_t>(timer->period) * 1000000;
      int64_t next_due;
      // The next due time counts from the old one, not from now, so lateness doesn't add up. Due
      // at 1000 ms with period 10 and seen at 1055, it becomes 1010, and five more passes bring it
      // to 1060.
      if (__builtin_add_overflow(timer->due_time, period_ns, &next_due)) next_due = INT64_MAX;
      timer->due_time = next_due;
      NotifyKernelWaiters();
    }
    if (timer->due_time < earliest) earliest = timer->due_time;
  }
  return earliest;
}
