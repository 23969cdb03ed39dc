/*
 * Turns a guest timeout into a host deadline and blocks the calling thread until its objects, its
 * APC queue or the clock ends the wait. WaitForObjects computes the deadline; WaitForObjectsUntil
 * then works under KernelMutex, pulling guest state into the host objects, trying to satisfy the
 * wait and sleeping on KernelCondition between attempts. Code that signals an object has to change
 * it under that mutex and notify, or a sleeper may miss it.
 */
#include "runtime/kernel/objects/waits.h"

#include <mutex>
#include <unordered_set>

#include "runtime/memory/guest_bytes.h"
#include "runtime/memory/guest_memory.h"
#include "runtime/kernel/threads/guest_thread.h"
#include "runtime/kernel/time/guest_time.h"
#include "runtime/kernel/objects/kernel_mutex.h"
#include "runtime/log/log.h"

namespace {
using kernel::KObject;

// An interval of 10000 units becomes 1,000,000 ns. The multiplication, the fit into a signed value
// and the addition are checked separately, and a failure of one gives kNoDeadline.
int64_t AddSaturating(int64_t now, uint64_t interval_100ns) {
  uint64_t ns;
  if (__builtin_mul_overflow(interval_100ns, uint64_t{100}, &ns)) return kNoDeadline;
  int64_t deadline;
  if (ns > static_cast<uint64_t>(kNoDeadline) ||
      __builtin_add_overflow(now, static_cast<int64_t>(ns), &deadline)) {
    return kNoDeadline;
  }
  return deadline;
}

void PullAll(KObject* const* objects, int32_t count) {
  for (int32_t i = 0; i < count; ++i) objects[i]->PullState();
}

// Step 3 of the wait: takes what satisfies it and answers its result, or -1.
int64_t TrySatisfy(KObject* const* objects, int32_t count, bool wait_all,
                   kernel::GuestThread* waiter) {
  // Tests the whole set before taking anything, so a failed attempt consumes no signal. With count
  // 0 both branches come to -1, which makes the wait a pure delay.
  if (wait_all && count > 0) {
    for (int32_t i = 0; i < count; ++i) {
      if (!objects[i]->IsSignaled(waiter)) return -1;
    }
    for (int32_t i = 0; i < count; ++i) {
      objects[i]->Satisfy(waiter);
      objects[i]->PushState();
    }
    return 0;
  }
  // The lowest signalled index wins; later objects keep their signal.
  for (int32_t i = 0; i < count; ++i) {
    if (objects[i]->IsSignaled(waiter)) {
      objects[i]->Satisfy(waiter);
      objects[i]->PushState();
      return i;
    }
  }
  return -1;
}

bool RefusesWait(KObject* const* objects, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    if (objects[i]->type == kernel::kTypeHostOnly &&
        dynamic_cast<kernel::NonWaitableRecord*>(objects[i]) != nullptr) {
      return true;
    }
  }
  return false;
}

void LogRefusedWaitOnce(KObject* const* objects, int32_t count) {
  static std::unordered_set<KObject*> logged;  // under KernelMutex
  for (int32_t i = 0; i < count; ++i) {
    if (dynamic_cast<kernel::NonWaitableRecord*>(objects[i]) != nullptr &&
        logged.insert(objects[i]).second) {
      Log("kernel: wait on a record that is not a dispatcher object refused (%08X)",
          kernel::kStatusObjectTypeMismatch);
    }
  }
}
}  // namespace

int64_t DeadlineFromGuestTimeout(int64_t timeout, int64_t now_ns, uint64_t now_file_time) {
  if (timeout <= 0) {
    // -timeout as an unsigned value is exact even for the most negative one.
    return AddSaturating(now_ns, 0 - static_cast<uint64_t>(timeout));
  }
  // A target already past counts as interval 0, since the unsigned subtraction would wrap to a
  // huge wait.
  const uint64_t target = static_cast<uint64_t>(timeout);
  return AddSaturating(now_ns, target > now_file_time ? target - now_file_time : 0);
}

int64_t GuestTimeoutToDeadline(uint32_t guest_timeout_address, bool* infinite) {
  if (guest_timeout_address == 0) {
    *infinite = true;
    return 0;
  }
  *infinite = false;
  const auto timeout = static_cast<int64_t>(LoadBE64(GuestToHost(guest_timeout_address)));
  const int64_t now = NowNs();
  return DeadlineFromGuestTimeout(timeout, now, timeout > 0 ? HostFileTime() : 0);
}

uint32_t WaitForObjectsUntil(PPCContext& ctx, KObject* const* objects, int32_t count,
                             bool wait_all, bool alertable, bool infinite, int64_t deadline) {
  kernel::GuestThread* waiter = CurrentGuestThread();
  std::unique_lock<kernel::HostMutex> lock(KernelMutex);
  if (RefusesWait(objects, count)) {
    LogRefusedWaitOnce(objects, count);
    return kernel::kStatusObjectTypeMismatch;
  }
  PullAll(objects, count);
  for (;;) {
    const int64_t taken = TrySatisfy(objects, count, wait_all, waiter);
    if (taken >= 0) return static_cast<uint32_t>(taken);
    // Checked after the objects and before the deadline: a signalled object beats queued APCs, and
    // they beat an expired timeout. The lock is dropped first because APCs run guest code, which
    // may enter the kernel again.
    if (alertable && waiter != nullptr && !waiter->apc_queue.empty()) {
      lock.unlock();
      DeliverApcs(ctx);
      return kWaitUserApc;
    }
    if (infinite) {
      KernelCondition.wait(lock);
    } else {
      const int64_t now = NowNs();
      if (now >= deadline) return kWaitTimeout;
      KernelCondition.wait_for_ns(lock, deadline - now);
    }
    // The lock was free during the sleep, so the records may have changed.
    PullAll(objects, count);
  }
}

uint32_t WaitForObjects(PPCContext& ctx, KObject* const* objects, int32_t count, bool wait_all,
                        bool alertable, uint32_t guest_timeout_address) {
  bool infinite = false;
  const int64_t deadline = GuestTimeoutToDeadline(guest_timeout_address, &infinite);
  return WaitForObjectsUntil(ctx, objects, count, wait_all, alertable, infinite, deadline);
}
