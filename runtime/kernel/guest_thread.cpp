/*
 * Tracks which guest thread the current host thread stands for and runs the APCs queued on it.
 * QueueApc appends an entry and wakes waiters; DeliverApcs, called on the target's own thread,
 * drains that queue in order through a replaceable runner.
 */
#include "runtime/kernel/guest_thread.h"

#include <atomic>
#include <mutex>

#include "runtime/kernel/kernel_mutex.h"
#include "runtime/log.h"

namespace {
thread_local kernel::GuestThread* t_current_guest_thread = nullptr;

void DropApc(PPCContext&, const kernel::ApcEntry& entry) {
  Log("kernel: APC %08X (routine %08X) dropped: guest calls are not available", entry.kapc,
      entry.routine);
}

std::atomic<ApcRunner> g_apc_runner{&DropApc};
}  // namespace

kernel::GuestThread* CurrentGuestThread() { return t_current_guest_thread; }
void SetCurrentGuestThread(kernel::GuestThread* thread) { t_current_guest_thread = thread; }

void QueueApc(kernel::GuestThread& thread, const kernel::ApcEntry& entry) {
  thread.apc_queue.push_back(entry);
  NotifyKernelWaiters();
}

// Null restores DropApc, so the stored pointer can be called without a check.
void SetApcRunner(ApcRunner runner) { g_apc_runner.store(runner ? runner : &DropApc); }

bool DeliverApcs(PPCContext& ctx) {
  kernel::GuestThread* self = CurrentGuestThread();
  if (self == nullptr) return false;
  bool ran = false;
  for (;;) {
    kernel::ApcEntry entry;
    {
      std::lock_guard<kernel::HostMutex> hold(KernelMutex);
      if (self->apc_queue.empty()) return ran;
      entry = self->apc_queue.front();
      self->apc_queue.pop_front();
    }
    // Runs after the lock scope has ended, on a copied entry; APCs queued meanwhile are picked up
    // by the next pass.
    g_apc_runner.load()(ctx, entry);
    ran = true;
  }
}
