// The record of one guest thread: a kernel object of type 6 whose guest
// header is the thread's KTHREAD, with its APC queue, and the calling host
// thread's guest thread (CurrentGuestThread). Creating and running threads
// builds on this record (guest blocks, start-up, GuestCall).
#pragma once
#include <cstdint>
#include <deque>

#include "runtime/kernel/objects/kobject.h"
#include "runtime/binding/ppc_context.h"

namespace kernel {

// One queued asynchronous procedure call. With a guest KAPC record the
// routine and arguments come from the record when it runs; without one
// (kapc 0) the routine runs as routine(argument1, argument2, argument3).
struct ApcEntry {
  uint32_t kapc;
  uint32_t routine;
  uint32_t argument1;
  uint32_t argument2;
  uint32_t argument3;
};
static_assert(sizeof(ApcEntry) == 20);

class GuestThread : public KObject {
 public:
  GuestThread() : KObject(kTypeThread) {}
  bool IsSignaled(GuestThread* waiter) override;  // the exited flag
  void PushState() override;                      // signal state := exited

  uint32_t id = 0;
  uint32_t kthread = 0;
  uint32_t pcr = 0;
  uint32_t stack_base = 0;
  uint32_t stack_size = 0;
  uint32_t start_address = 0;
  uint32_t start_context = 0;
  uint32_t xapi_startup = 0;
  uint32_t exit_code = 0;
  bool exited = false;
  int32_t suspend_count = 0;
  int32_t priority = 0;
  uint32_t host_thread_id = 0;
  uint32_t affinity = 0;
  std::deque<ApcEntry> apc_queue;  // guarded by KernelMutex
  uint32_t tls_slots[64] = {};
  const char* log_name = "thread";
};

// Thrown by ExTerminateThread and caught by the thread's start routine.
struct ThreadExit {
  uint32_t exit_code;
};

}  // namespace kernel

// The thread table: every thread whose guest block was built, by the guest
// address of its KTHREAD. ThreadByKthread takes KernelMutex; the Locked form
// expects the caller to hold it. Both answer null for an unknown address.
void EnterThreadTable(kernel::GuestThread* thread);
kernel::GuestThread* ThreadByKthread(uint32_t kthread);
kernel::GuestThread* ThreadByKthreadLocked(uint32_t kthread);

// The calling host thread's guest thread; null on a host thread that runs no
// guest code.
kernel::GuestThread* CurrentGuestThread();
void SetCurrentGuestThread(kernel::GuestThread* thread);

// Appends an APC to the thread's queue and wakes the kernel's waiters. The
// caller holds KernelMutex.
void QueueApc(kernel::GuestThread& thread, const kernel::ApcEntry& entry);

// Runs the calling thread's queued APCs, oldest first, including those queued
// while they run; KernelMutex must not be held. False when the caller has no
// guest thread or its queue was empty.
bool DeliverApcs(PPCContext& ctx);

// What runs one dequeued APC on the calling thread (outside KernelMutex):
// by default RunApcEntry (runtime/kernel/threads/guest_call.h), which calls the guest
// routines; tests may install a recorder instead (null restores the default).
using ApcRunner = void (*)(PPCContext& ctx, const kernel::ApcEntry& entry);
void SetApcRunner(ApcRunner runner);
