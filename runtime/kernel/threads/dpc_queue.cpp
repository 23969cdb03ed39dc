/*
 * Runs queued guest routines on one host thread that has a guest thread block of its own. QueueDpc
 * and DpcThread share the queue, the wake condition and the started flag, all used under
 * KernelMutex. An entry is copied out under the lock and its routine runs after the lock is
 * released, so other threads can go on queueing meanwhile.
 */
#include "runtime/kernel/threads/dpc_queue.h"

#include <windows.h>

#include <deque>
#include <mutex>
#include <system_error>

#include "runtime/memory/guest_memory.h"
#include "runtime/kernel/threads/guest_call.h"
#include "runtime/kernel/threads/host_thread.h"
#include "runtime/kernel/objects/kernel_mutex.h"
#include "runtime/kernel/threads/thread_block.h"
#include "runtime/log/log.h"

namespace {
using Lock = std::unique_lock<kernel::HostMutex>;

// Under KernelMutex; never destroyed (the thread outlives static destruction).
std::deque<DpcEntry>& DpcQueue() {
  static auto* queue = new std::deque<DpcEntry>();
  return *queue;
}
constinit kernel::HostConditionVariable g_dpc_wake;
bool g_dpc_started = false;  // under KernelMutex

DWORD WINAPI DpcThread(void*) {
  auto* thread = new kernel::GuestThread();  // kernel objects are never freed
  thread->id = NextGuestThreadId();
  thread->log_name = "dpc";
  RegisterThread("dpc");
  if (!BuildGuestThreadBlock(*thread, kMinimumGuestStack)) {
    Log("kernel: no guest memory for the dpc thread");
    return 1;
  }
  thread->host_thread_id = GetCurrentThreadId();
  SetCurrentGuestThread(thread);
  alignas(64) PPCContext start;
  InitThreadContext(start, *thread, /*rounded=*/true, 256);  // also keeps the control word
  alignas(64) PPCContext ctx;
  for (;;) {
    DpcEntry entry;
    {
      Lock lock(KernelMutex);
      // The predicate is tested before sleeping, so an entry queued before this thread got here
      // isn't missed.
      g_dpc_wake.wait(lock, [] { return !DpcQueue().empty(); });
      entry = DpcQueue().front();
      DpcQueue().pop_front();
    }
    PPCFunc* body = GuestFunctionOrStop(entry.routine, 0);
    // Restores all registers, the stack pointer included, so nothing one routine leaves behind
    // reaches the next.
    ctx = start;
    ctx.r3 = entry.kdpc;
    ctx.r4 = entry.context;
    ctx.r5 = entry.argument1;
    ctx.r6 = entry.argument2;
    RecordEvent("guest call", entry.routine, 0);
    body(ctx, GuestBase());
  }
}
}  // namespace

void QueueDpc(const DpcEntry& entry) {
  Lock lock(KernelMutex);
  if (!g_dpc_started) {
    if (!StartHostThread(&DpcThread, nullptr)) {
      throw std::system_error(static_cast<int>(GetLastError()), std::system_category(),
                              "dpc thread could not be started");
    }
    // Set only after a successful start, so a call that threw lets the next one try again.
    g_dpc_started = true;
  }
  DpcQueue().push_back(entry);
  g_dpc_wake.notify_one();
}
