// Pool and XAM allocations: zeroed 16-byte-aligned blocks of the runtime heap.
#include "runtime/binding/guest_arg.h"
#include "runtime/memory/guest_bytes.h"
#include "runtime/binding/guest_import.h"
#include "runtime/memory/guest_memory.h"
#include "runtime/binding/guest_status.h"

GUEST_IMPORT(ExAllocatePool) { ctx.r3 = RuntimeHeapAlloc(GuestArg32(ctx.r3), 16); }
GUEST_IMPORT(ExAllocatePoolWithTag) { ctx.r3 = RuntimeHeapAlloc(GuestArg32(ctx.r3), 16); }
GUEST_IMPORT(ExAllocatePoolTypeWithTag) { ctx.r3 = RuntimeHeapAlloc(GuestArg32(ctx.r3), 16); }
GUEST_IMPORT(ExFreePool) { RuntimeHeapFree(GuestArg32(ctx.r3)); }

GUEST_IMPORT(XamAlloc) {
  const uint32_t result_ptr = GuestArg32(ctx.r5);
  // Checked first, so a bad result pointer leaves no block behind.
  if (result_ptr && !GuestRangeCommitted(result_ptr, 4)) {
    ctx.r3 = kHresultInvalidArg;
    return;
  }
  const uint32_t a = RuntimeHeapAlloc(GuestArg32(ctx.r4), 16);
  if (result_ptr) StoreBE32(base + result_ptr, a);
  ctx.r3 = a ? 0 : kHresultOutOfMemory;
}

GUEST_IMPORT(XamFree) {
  RuntimeHeapFree(GuestArg32(ctx.r3));
  ctx.r3 = 0;
}
