// Creating events, semaphores, mutants and timers by handle, optionally
// under a name (a known name gives a new handle to the existing object).
#include "runtime/binding/guest_arg.h"
#include "runtime/memory/guest_bytes.h"
#include "runtime/binding/guest_import.h"
#include "runtime/memory/guest_memory.h"
#include "runtime/kernel/threads/guest_thread.h"
#include "runtime/kernel/objects/handle_table.h"
#include "runtime/kernel/objects/named_objects.h"

namespace {
// r3 handle address, r4 object attributes; the handle is written only when
// one was made.
void Create(PPCContext& ctx, const std::function<kernel::KObject*()>& make) {
  const kernel::CreateResult made =
      kernel::CreateObject(ObjectAttributesName(GuestArg32(ctx.r4)), make);
  if (made.handle != 0 && GuestArg32(ctx.r3) != 0) {
    StoreBE32(GuestToHost(GuestArg32(ctx.r3)), made.handle);
  }
  ctx.r3 = made.status;
}
}  // namespace

// r5 event type (0 notification, other synchronisation), r6 initial state.
GUEST_IMPORT(NtCreateEvent) {
  const uint8_t type =
      GuestArg32(ctx.r5) == 0 ? kernel::kTypeNotificationEvent : kernel::kTypeSynchronizationEvent;
  const bool signalled = GuestArg32(ctx.r6) != 0;
  Create(ctx, [&] { return kernel::NewHostEvent(type, signalled); });
}

// r5 initial count, r6 maximum count.
GUEST_IMPORT(NtCreateSemaphore) {
  const auto count = static_cast<int32_t>(GuestArg32(ctx.r5));
  const auto limit = static_cast<int32_t>(GuestArg32(ctx.r6));
  Create(ctx, [&] { return kernel::NewHostSemaphore(count, limit); });
}

// r5 initial owner flag: owned by the calling guest thread.
GUEST_IMPORT(NtCreateMutant) {
  kernel::GuestThread* owner = GuestArg32(ctx.r5) != 0 ? CurrentGuestThread() : nullptr;
  Create(ctx, [&] { return kernel::NewHostMutant(owner); });
}

// r5 timer type (0 notification, other synchronisation).
GUEST_IMPORT(NtCreateTimer) {
  const uint8_t type =
      GuestArg32(ctx.r5) == 0 ? kernel::kTypeNotificationTimer : kernel::kTypeSynchronizationTimer;
  Create(ctx, [&] { return kernel::NewHostTimer(type); });
}
