// XAM tasks: a game callback run on a new guest thread named "xamtask".
#include "runtime/binding/guest_arg.h"
#include "runtime/memory/guest_bytes.h"
#include "runtime/binding/guest_import.h"
#include "runtime/memory/guest_memory.h"
#include "runtime/kernel/objects/handle_table.h"
#include "runtime/kernel/threads/thread_lifecycle.h"
#include "runtime/log/log.h"

// r3 callback, r4 message (the callback's argument), r5 (ignored), r6
// handle address or 0.
GUEST_IMPORT(XamTaskSchedule) {
  const uint32_t callback = GuestArg32(ctx.r3);
  const uint32_t message = GuestArg32(ctx.r4);
  kernel::GuestThread* thread = CreateGuestThread(0x10000, callback, message, 0, 0, "xamtask");
  if (thread == nullptr) {
    ctx.r3 = kStatusNoMemory;
    return;
  }
  Log("XamTaskSchedule: callback %08X message %08X -> thread %u", callback, message, thread->id);
  if (GuestArg32(ctx.r6) != 0) StoreBE32(GuestToHost(GuestArg32(ctx.r6)), CreateHandle(thread));
  ctx.r3 = kStatusSuccess;
}

GUEST_IMPORT(XamTaskShouldExit) { ctx.r3 = 0; }

GUEST_IMPORT(XamTaskCloseHandle) {
  ctx.r3 = CloseObjectHandle(GuestArg32(ctx.r3)) ? kStatusSuccess : kStatusInvalidHandle;
}
