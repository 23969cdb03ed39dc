// The timer imports: arming and cancelling a timer by handle.
#include <mutex>

#include "runtime/binding/guest_arg.h"
#include "runtime/memory/guest_bytes.h"
#include "runtime/binding/guest_import.h"
#include "runtime/memory/guest_memory.h"
#include "runtime/kernel/threads/guest_thread.h"
#include "runtime/kernel/objects/handle_table.h"
#include "runtime/kernel/objects/kernel_mutex.h"
#include "runtime/kernel/time/kernel_timers.h"
#include "runtime/kernel/objects/waits.h"

// r3 timer handle, r4 due time address or 0, r5 APC routine or 0, r6 APC
// mode (ignored), r7 APC context, r8 resume flag (ignored), r9 period in
// milliseconds, r10 address for the previous state or 0.
GUEST_IMPORT(NtSetTimerEx) {
  auto* timer = dynamic_cast<kernel::KTimer*>(ObjectFromHandle(GuestArg32(ctx.r3)));
  if (timer == nullptr) {
    ctx.r3 = kStatusInvalidHandle;
    return;
  }
  bool infinite = false;
  const int64_t deadline = GuestTimeoutToDeadline(GuestArg32(ctx.r4), &infinite);
  kernel::GuestThread* caller = CurrentGuestThread();
  {
    std::lock_guard<kernel::HostMutex> hold(KernelMutex);
    if (GuestArg32(ctx.r10) != 0) StoreBE32(GuestToHost(GuestArg32(ctx.r10)), timer->signalled ? 1 : 0);
    timer->signalled = 0;
    timer->PushState();
    timer->due_time = deadline;
    timer->period = GuestArg32(ctx.r9);
    timer->apc_routine = GuestArg32(ctx.r5);
    timer->apc_context = GuestArg32(ctx.r7);
    timer->apc_thread = GuestArg32(ctx.r5) != 0 ? caller : nullptr;
    timer->armed = GuestArg32(ctx.r4) != 0 ? 1 : 0;
    ArmTimer(timer);
  }
  ctx.r3 = kStatusSuccess;
}

// r3 timer handle, r4 address for the current state or 0. A signalled timer
// stays signalled.
GUEST_IMPORT(NtCancelTimer) {
  auto* timer = dynamic_cast<kernel::KTimer*>(ObjectFromHandle(GuestArg32(ctx.r3)));
  if (timer == nullptr) {
    ctx.r3 = kStatusInvalidHandle;
    return;
  }
  {
    std::lock_guard<kernel::HostMutex> hold(KernelMutex);
    timer->armed = 0;
    if (GuestArg32(ctx.r4) != 0) StoreBE32(GuestToHost(GuestArg32(ctx.r4)), timer->signalled ? 1 : 0);
  }
  ctx.r3 = kStatusSuccess;
}
