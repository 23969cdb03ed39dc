/*
 * Sets up a guest thread object and runs it on a host thread of its own. The creating side fills
 * in the object and builds its guest block first, because the new host thread reads both as soon
 * as it starts. That thread then sleeps until its suspend count is zero, runs the guest entry and
 * publishes the exit code. Suspend count, host thread id and exit state are handled there under
 * KernelMutex.
 */
#include "runtime/kernel/threads/thread_lifecycle.h"

#include <windows.h>

#include <mutex>

#include "runtime/memory/guest_memory.h"
#include "runtime/kernel/threads/guest_call.h"
#include "runtime/kernel/threads/host_thread.h"
#include "runtime/kernel/objects/kernel_mutex.h"
#include "runtime/kernel/threads/thread_block.h"
#include "runtime/log/log.h"
#include "services/sampler/thread_sampler.h"

constinit kernel::HostConditionVariable ThreadResumeCondition;

namespace {
using Lock = std::unique_lock<kernel::HostMutex>;

uint32_t RunEntry(kernel::GuestThread& self) {
  const uint32_t entry = self.xapi_startup != 0 ? self.xapi_startup : self.start_address;
  PPCFunc* body = GuestFunctionOrStop(entry, 0);
  alignas(64) PPCContext ctx;
  InitThreadContext(ctx, self, /*rounded=*/true, 256);
  // A XAPI startup routine takes the place of the entry and receives the real start address in r3
  // and its context in r4. Without one, the start address itself is called with the context in r3.
  if (self.xapi_startup != 0) {
    ctx.r3 = self.start_address;
    ctx.r4 = self.start_context;
  } else {
    ctx.r3 = self.start_context;
  }
  RecordEvent("guest call", entry, 0);
  // ThreadExit unwinds the guest frames up to this point, so an early exit and a plain return both
  // end in GuestThreadStart's exit steps.
  try {
    body(ctx, GuestBase());
  } catch (const kernel::ThreadExit& exit) {
    return exit.exit_code;
  }
  return static_cast<uint32_t>(ctx.r3);
}

DWORD WINAPI GuestThreadStart(void* parameter) {
  kernel::GuestThread& self = *static_cast<kernel::GuestThread*>(parameter);
  SetCurrentGuestThread(&self);
  RegisterThread(self.log_name);
  {
    Lock lock(KernelMutex);
    // The wait releases KernelMutex while asleep and tests the count again after each wake, since
    // a notify may concern another suspended thread.
    ThreadResumeCondition.wait(lock, [&] { return self.suspend_count == 0; });
    self.host_thread_id = GetCurrentThreadId();
    SetThreadPriority(GetCurrentThread(), HostPriorityFor(self.priority));
  }
  Log("thread %u start %08X ctx %08X%s, host tid %lu", self.id, self.start_address,
      self.start_context, self.xapi_startup != 0 ? " (via XAPI startup)" : "",
      static_cast<unsigned long>(self.host_thread_id));
  SampleThreadIfListed(self.id, nullptr);

  const uint32_t exit_code = RunEntry(self);

  Log("thread %u exit %08X", self.id, exit_code);
  Lock lock(KernelMutex);
  // The exit code and flag are set before the notify, under one hold of KernelMutex, so a waiter
  // that wakes and takes the mutex sees both.
  self.exit_code = exit_code;
  self.exited = true;
  self.PushState();
  NotifyKernelWaiters();
  return 0;
}
}  // namespace

int HostPriorityFor(int32_t guest_priority) {
  return guest_priority >= 16 ? THREAD_PRIORITY_HIGHEST : THREAD_PRIORITY_NORMAL;
}

void ApplyHostPriority(uint32_t host_thread_id, int32_t guest_priority) {
  HANDLE host = OpenThread(THREAD_SET_INFORMATION, FALSE, host_thread_id);
  if (host == nullptr) return;
  SetThreadPriority(host, HostPriorityFor(guest_priority));
  CloseHandle(host);
}

kernel::GuestThread* CreateGuestThread(uint32_t stack_size, uint32_t start_address,
                                       uint32_t start_context, uint32_t xapi_startup,
                                       uint8_t suspend_count, const char* name) {
  auto* thread = new kernel::GuestThread();  // kernel objects are never freed
  thread->id = NextGuestThreadId();
  thread->start_address = start_address;
  thread->start_context = start_context;
  thread->xapi_startup = xapi_startup;
  thread->suspend_count = suspend_count;
  thread->log_name = name;
  if (!BuildGuestThreadBlock(*thread,
                             stack_size <= kMinimumGuestStack ? kMinimumGuestStack : stack_size)) {
    Log("kernel: no guest memory for thread %u (stack %X)", thread->id, stack_size);
    delete thread;  // not registered anywhere yet
    return nullptr;
  }
  if (!StartHostThread(&GuestThreadStart, thread)) {
    Log("kernel: host thread for thread %u could not be started (error %lu)", thread->id,
        GetLastError());
    return nullptr;
  }
  return thread;
}
