/*
 * Hands a name and a body to a new host thread through a heap-allocated start record. The new
 * thread takes an id, builds its guest block and makes itself the current guest thread before the
 * body runs. The starter doesn't wait for this, so a failed block shows only in the log.
 */
#include "runtime/kernel/threads/service_threads.h"

#include <windows.h>

#include <memory>
#include <system_error>

#include "runtime/kernel/threads/guest_thread.h"
#include "runtime/kernel/threads/host_thread.h"
#include "runtime/kernel/threads/thread_block.h"
#include "runtime/log/log.h"
#include "services/sampler/thread_sampler.h"

namespace {
struct ServiceStart {
  const char* name;
  std::function<void(PPCContext&)> body;
};

DWORD WINAPI ServiceThreadMain(void* parameter) {
  std::unique_ptr<ServiceStart> start(static_cast<ServiceStart*>(parameter));
  auto* thread = new kernel::GuestThread();  // kernel objects are never freed
  // Must be set before the block is built, which writes the id into the KTHREAD and derives the
  // processor number from it.
  thread->id = NextGuestThreadId();
  thread->log_name = start->name;
  RegisterThread(start->name);
  if (!BuildGuestThreadBlock(*thread, kMinimumGuestStack)) {
    Log("service thread %s: no guest memory for its stack", start->name);
    return 1;
  }
  thread->host_thread_id = GetCurrentThreadId();
  SetCurrentGuestThread(thread);
  Log("service thread %s: id %u, host tid %lu", start->name, thread->id,
      static_cast<unsigned long>(thread->host_thread_id));
  SampleThreadIfListed(thread->id, start->name);
  alignas(64) PPCContext ctx;
  InitThreadContext(ctx, *thread, /*rounded=*/false, 0);
  start->body(ctx);
  return 0;
}
}  // namespace

void StartServiceThread(const char* name, std::function<void(PPCContext&)> body) {
  auto start = std::make_unique<ServiceStart>(ServiceStart{name, std::move(body)});
  if (!StartHostThread(&ServiceThreadMain, start.get())) {
    throw std::system_error(static_cast<int>(GetLastError()), std::system_category(),
                            "service thread could not be started");
  }
  // The thread may have deleted the record by now, so the pointer is only dropped here, not read.
  start.release();  // owned by the new thread
}
