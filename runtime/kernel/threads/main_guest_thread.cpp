// Start-up's guest thread "main" at the main module's entry point, and the
// host main thread's check for its end.
#include <mutex>

#include "runtime/image/guest_module.h"
#include "runtime/kernel/objects/kernel_mutex.h"
#include "runtime/kernel/threads/thread_lifecycle.h"
#include "runtime/startup_steps.h"

namespace {
kernel::GuestThread* g_main_thread = nullptr;  // set once, before any reader
}  // namespace

bool StartMainGuestThread(uint32_t stack_size) {
  g_main_thread = CreateGuestThread(stack_size, MainGuestModule().entry_point, 0, 0, 0, "main");
  return g_main_thread != nullptr;
}

bool MainGuestThreadExited(uint32_t* exit_code) {
  std::lock_guard<kernel::HostMutex> hold(KernelMutex);
  if (g_main_thread == nullptr || !g_main_thread->exited) return false;
  *exit_code = g_main_thread->exit_code;
  return true;
}
