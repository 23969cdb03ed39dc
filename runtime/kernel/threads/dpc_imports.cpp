// The DPC imports: guest KDPC records and their queued runs.
#include <cstring>

#include "runtime/binding/guest_arg.h"
#include "runtime/memory/guest_bytes.h"
#include "runtime/binding/guest_import.h"
#include "runtime/memory/guest_memory.h"
#include "runtime/kernel/threads/dpc_queue.h"

namespace {
constexpr uint32_t kKdpcSize = 28;
constexpr uint16_t kKdpcType = 19;
constexpr uint32_t kKdpcRoutine = 12;
constexpr uint32_t kKdpcContext = 16;
constexpr uint32_t kKdpcArgument1 = 20;
constexpr uint32_t kKdpcArgument2 = 24;
}  // namespace

// r3 KDPC, r4 deferred routine, r5 deferred context.
GUEST_IMPORT(KeInitializeDpc) {
  uint8_t* kdpc = GuestToHost(GuestArg32(ctx.r3));
  std::memset(kdpc, 0, kKdpcSize);
  StoreBE16(kdpc, kKdpcType);
  StoreBE32(kdpc + kKdpcRoutine, GuestArg32(ctx.r4));
  StoreBE32(kdpc + kKdpcContext, GuestArg32(ctx.r5));
}

// r3 KDPC, r4 system argument 1, r5 system argument 2. Every call queues one
// more run with the routine and context the record holds now; answers 1.
GUEST_IMPORT(KeInsertQueueDpc) {
  const uint32_t address = GuestArg32(ctx.r3);
  uint8_t* kdpc = GuestToHost(address);
  StoreBE32(kdpc + kKdpcArgument1, GuestArg32(ctx.r4));
  StoreBE32(kdpc + kKdpcArgument2, GuestArg32(ctx.r5));
  QueueDpc({address, LoadBE32(kdpc + kKdpcRoutine), LoadBE32(kdpc + kKdpcContext),
            GuestArg32(ctx.r4), GuestArg32(ctx.r5)});
  ctx.r3 = 1;
}
