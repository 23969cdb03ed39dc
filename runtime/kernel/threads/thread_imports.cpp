// The thread imports: creating, ending and resuming guest threads, their
// priorities and affinities, delays, and the calls that do nothing on a PC.
#include <windows.h>

#include <mutex>

#include "runtime/binding/guest_arg.h"
#include "runtime/memory/guest_bytes.h"
#include "runtime/binding/guest_import.h"
#include "runtime/memory/guest_memory.h"
#include "runtime/kernel/objects/handle_table.h"
#include "runtime/kernel/objects/kernel_mutex.h"
#include "runtime/kernel/threads/thread_block.h"
#include "runtime/kernel/threads/thread_lifecycle.h"
#include "runtime/kernel/objects/waits.h"
#include "runtime/log/log.h"

namespace {
using Hold = std::lock_guard<kernel::HostMutex>;

void StoreIfGiven(uint32_t address, uint32_t value) {
  if (address != 0) StoreBE32(GuestToHost(address), value);
}
}  // namespace

// r3 handle address or 0, r4 stack size, r5 thread id address or 0, r6 XAPI
// startup routine, r7 start address, r8 start context, r9 creation flags
// (bit 0: suspended).
GUEST_IMPORT(ExCreateThread) {
  const uint32_t flags = GuestArg32(ctx.r9);
  kernel::GuestThread* thread =
      CreateGuestThread(GuestArg32(ctx.r4), GuestArg32(ctx.r7), GuestArg32(ctx.r8),
                        GuestArg32(ctx.r6), static_cast<uint8_t>(flags & 1), "thread");
  if (thread == nullptr) {
    ctx.r3 = kStatusNoMemory;
    return;
  }
  Log("ExCreateThread: id %u start %08X ctx %08X stack %X flags %08X (lr %08X)", thread->id,
      GuestArg32(ctx.r7), GuestArg32(ctx.r8), GuestArg32(ctx.r4), flags, GuestArg32(ctx.lr));
  if (GuestArg32(ctx.r3) != 0) StoreBE32(GuestToHost(GuestArg32(ctx.r3)), CreateHandle(thread));
  StoreIfGiven(GuestArg32(ctx.r5), thread->id);
  ctx.r3 = kStatusSuccess;
}

// r3 exit code. Caught by the thread's start routine.
GUEST_IMPORT(ExTerminateThread) { throw kernel::ThreadExit{GuestArg32(ctx.r3)}; }

// r3 thread handle, r4 address for the previous suspend count or 0.
GUEST_IMPORT(NtResumeThread) {
  auto* thread = dynamic_cast<kernel::GuestThread*>(ObjectFromHandle(GuestArg32(ctx.r3)));
  if (thread == nullptr) {
    ctx.r3 = kStatusInvalidHandle;
    return;
  }
  {
    Hold hold(KernelMutex);
    StoreIfGiven(GuestArg32(ctx.r4), static_cast<uint32_t>(thread->suspend_count));
    if (thread->suspend_count > 0) {
      thread->suspend_count -= 1;
      if (thread->suspend_count == 0) ThreadResumeCondition.notify_all();
    }
  }
  ctx.r3 = kStatusSuccess;
}

// r3 KTHREAD, r4 affinity, r5 address for the previous affinity or 0. The
// host thread's own affinity stays as it is.
GUEST_IMPORT(KeSetAffinityThread) {
  {
    Hold hold(KernelMutex);
    if (kernel::GuestThread* thread = ThreadByKthreadLocked(GuestArg32(ctx.r3))) {
      const uint32_t affinity = GuestArg32(ctx.r4);
      StoreIfGiven(GuestArg32(ctx.r5), thread->affinity);
      thread->affinity = affinity;
      if ((affinity & 0x3F) != 0) {
        StoreBE8(GuestToHost(thread->pcr + kPcrProcessorNumber),
                 static_cast<uint8_t>(__builtin_ctz(affinity & 0x3F)));
      }
    }
  }
  ctx.r3 = kStatusSuccess;
}

// r3 KTHREAD.
GUEST_IMPORT(KeQueryBasePriorityThread) {
  Hold hold(KernelMutex);
  kernel::GuestThread* thread = ThreadByKthreadLocked(GuestArg32(ctx.r3));
  ctx.r3 = thread ? static_cast<uint32_t>(thread->priority) : 0;
}

// r3 KTHREAD, r4 priority; answers the previous priority.
GUEST_IMPORT(KeSetBasePriorityThread) {
  const auto priority = static_cast<int32_t>(GuestArg32(ctx.r4));
  kernel::GuestThread* thread;
  int32_t previous = 0;
  uint32_t host_thread_id = 0;
  {
    Hold hold(KernelMutex);
    thread = ThreadByKthreadLocked(GuestArg32(ctx.r3));
    if (thread == nullptr) {
      ctx.r3 = 0;
      return;
    }
    previous = thread->priority;
    thread->priority = priority;
    host_thread_id = thread->host_thread_id;
  }
  if (previous != priority) {
    Log("thread %u: priority %d", thread->id, priority);
    // Before the host thread runs, its start applies the stored priority.
    if (host_thread_id != 0) ApplyHostPriority(host_thread_id, priority);
  }
  ctx.r3 = static_cast<uint32_t>(previous);
}

// r3 processor mode (ignored), r4 alertable, r5 interval address (0: no
// time limit). A delay that runs out answers 0, one ended by APCs 0xC0.
GUEST_IMPORT(KeDelayExecutionThread) {
  const uint32_t result =
      WaitForObjects(ctx, nullptr, 0, false, GuestArg32(ctx.r4) != 0, GuestArg32(ctx.r5));
  ctx.r3 = result == kWaitTimeout ? kStatusSuccess : result;
}

GUEST_IMPORT(NtYieldExecution) {
  SwitchToThread();
  ctx.r3 = kStatusSuccess;
}

GUEST_IMPORT(KeGetCurrentProcessType) { ctx.r3 = 1; }
GUEST_IMPORT(KeSetCurrentProcessType) {}
GUEST_IMPORT(KeEnterCriticalRegion) {}
GUEST_IMPORT(KeLeaveCriticalRegion) {}
GUEST_IMPORT(KeEnableFpuExceptions) {}
GUEST_IMPORT(KeLockL2) { ctx.r3 = kStatusSuccess; }
GUEST_IMPORT(KeUnlockL2) {}
