// The wait imports: one object by handle or by guest record, several by
// guest record. All end in WaitForObjects.
#include "runtime/binding/guest_arg.h"
#include "runtime/memory/guest_bytes.h"
#include "runtime/binding/guest_import.h"
#include "runtime/memory/guest_memory.h"
#include "runtime/kernel/objects/handle_table.h"
#include "runtime/kernel/objects/waits.h"
#include "runtime/log/log.h"

namespace {
constexpr int32_t kMaximumWaitObjects = 64;
}  // namespace

// r3 handle, r4 wait mode (ignored), r5 alertable, r6 timeout address.
GUEST_IMPORT(NtWaitForSingleObjectEx) {
  kernel::KObject* object = ObjectFromHandle(GuestArg32(ctx.r3));
  if (object == nullptr) {
    Log("NtWaitForSingleObjectEx: bad handle %08X (lr %08X)", GuestArg32(ctx.r3),
        GuestArg32(ctx.lr));
    ctx.r3 = kStatusInvalidHandle;
    return;
  }
  ctx.r3 = WaitForObjects(ctx, &object, 1, false, GuestArg32(ctx.r5) != 0, GuestArg32(ctx.r6));
}

// r3 guest dispatcher record, r4 wait reason, r5 wait mode (both ignored),
// r6 alertable, r7 timeout address.
GUEST_IMPORT(KeWaitForSingleObject) {
  kernel::KObject* object = ObjectFromDispatcher(GuestArg32(ctx.r3));
  ctx.r3 = WaitForObjects(ctx, &object, 1, false, GuestArg32(ctx.r6) != 0, GuestArg32(ctx.r7));
}

// r3 count, r4 array of record addresses, r5 wait type (0 all, 1 any), r6
// wait reason, r7 wait mode (ignored), r8 alertable, r9 timeout address, r10
// wait blocks (ignored).
GUEST_IMPORT(KeWaitForMultipleObjects) {
  const auto count = static_cast<int32_t>(GuestArg32(ctx.r3));
  if (count > kMaximumWaitObjects || count < 0) {
    ctx.r3 = kStatusInvalidParameter;
    return;
  }
  kernel::KObject* objects[kMaximumWaitObjects];
  const uint8_t* array = GuestToHost(GuestArg32(ctx.r4));
  for (int32_t i = 0; i < count; ++i) objects[i] = ObjectFromDispatcher(LoadBE32(array + 4 * i));
  ctx.r3 = WaitForObjects(ctx, objects, count, GuestArg32(ctx.r5) == 0, GuestArg32(ctx.r8) != 0,
                          GuestArg32(ctx.r9));
}
