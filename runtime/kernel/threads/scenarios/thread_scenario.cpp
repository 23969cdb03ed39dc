// A small program that calls guest code that isn't there, with the crash
// handlers installed as the host programs install them: "guest-call" calls
// a missing function through GuestCall from the main thread, "thread-entry"
// starts a guest thread at a missing entry. The kernel tests read its output
// and exit code.
#include <windows.h>

#include <cstring>

#include "runtime/crash/crash_handlers.h"
#include "runtime/kernel/threads/guest_call.h"
#include "runtime/kernel/threads/thread_lifecycle.h"
#include "runtime/log/log.h"
#include "runtime/log/process_exit.h"
#include "runtime/startup_steps.h"

int main(int argc, char** argv) {
  InstallCrashHandlers();
  if (argc < 2 || !ReserveGuestMemory()) EndProcess(1);
  if (std::strcmp(argv[1], "guest-call") == 0) {
    alignas(64) static PPCContext ctx;
    ctx.r1 = 0x70000000;
    ctx.lr = 0x82004444;
    GuestCall(ctx, 0x82345678, {1, 2});
  } else if (std::strcmp(argv[1], "thread-entry") == 0) {
    if (CreateGuestThread(0, 0x82345670, 0, 0, 0, "main") == nullptr) EndProcess(2);
    Sleep(30000);
  }
  EndProcess(1);
}
