/*
 * Keeps track of guest threads and delivers their APCs. A thread is found by its KTHREAD address
 * through a table under KernelMutex, or as the calling host thread's own through a thread-local
 * pointer. QueueApc fills a thread's queue from any thread, and DeliverApcs empties it on the
 * owning thread through the installed runner.
 */
#include "runtime/kernel/threads/guest_thread.h"

#include <atomic>
#include <mutex>
#include <unordered_map>

#include "runtime/memory/guest_bytes.h"
#include "runtime/memory/guest_memory.h"
#include "runtime/kernel/threads/guest_call.h"
#include "runtime/kernel/objects/kernel_mutex.h"

namespace {
thread_local kernel::GuestThread* t_current_guest_thread = nullptr;

// Atomic because the runner can be replaced while other threads deliver APCs.
std::atomic<ApcRunner> g_apc_runner{&RunApcEntry};

// Under KernelMutex; never destroyed (threads outlive static destruction).
std::unordered_map<uint32_t, kernel::GuestThread*>& ThreadTable() {
  static auto* table = new std::unordered_map<uint32_t, kernel::GuestThread*>();
  return *table;
}
}  // namespace

void EnterThreadTable(kernel::GuestThread* thread) {
  std::lock_guard<kernel::HostMutex> hold(KernelMutex);
  ThreadTable()[thread->kthread] = thread;
}

kernel::GuestThread* ThreadByKthreadLocked(uint32_t kthread) {
  auto found = ThreadTable().find(kthread);
  return found == ThreadTable().end() ? nullptr : found->second;
}

kernel::GuestThread* ThreadByKthread(uint32_t kthread) {
  std::lock_guard<kernel::HostMutex> hold(KernelMutex);
  return ThreadByKthreadLocked(kthread);
}

kernel::GuestThread* CurrentGuestThread() { return t_current_guest_thread; }
void SetCurrentGuestThread(kernel::GuestThread* thread) { t_current_guest_thread = thread; }

void QueueApc(kernel::GuestThread& thread, const kernel::ApcEntry& entry) {
  thread.apc_queue.push_back(entry);
  // Wakes sleeping waiters so that a thread in an alertable wait can notice its new APC.
  NotifyKernelWaiters();
}

void SetApcRunner(ApcRunner runner) { g_apc_runner.store(runner ? runner : &RunApcEntry); }

bool DeliverApcs(PPCContext& ctx) {
  kernel::GuestThread* self = CurrentGuestThread();
  if (self == nullptr) return false;
  bool ran = false;
  for (;;) {
    kernel::ApcEntry entry;
    {
      std::lock_guard<kernel::HostMutex> hold(KernelMutex);
      // The only way out of the loop: the queue is looked at afresh after each run, which picks up
      // APCs queued by the routines themselves.
      if (self->apc_queue.empty()) return ran;
      entry = self->apc_queue.front();
      self->apc_queue.pop_front();
      // The inserted flag is KeInsertQueueApc's state: it changes only
      // under the lock.
      if (entry.kapc != 0) StoreBE8(GuestToHost(entry.kapc + 3), 0);
    }
    // Runs without the lock and after the inserted flag is cleared, so a routine can queue its own
    // record again.
    g_apc_runner.load()(ctx, entry);
    ran = true;
  }
}
