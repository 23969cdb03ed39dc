// Asynchronous procedure calls: guest KAPC records and plain routines queued
// to a guest thread, run when it next waits alertably.
#include <cstring>
#include <mutex>

#include "runtime/binding/guest_arg.h"
#include "runtime/memory/guest_bytes.h"
#include "runtime/binding/guest_import.h"
#include "runtime/memory/guest_memory.h"
#include "runtime/kernel/threads/guest_thread.h"
#include "runtime/kernel/objects/handle_table.h"
#include "runtime/kernel/objects/kernel_mutex.h"

namespace {
constexpr uint32_t kKapcSize = 40;
constexpr uint8_t kKapcType = 18;
}  // namespace

// r3 KAPC, r4 KTHREAD, r5 kernel routine, r6 rundown routine, r7 normal
// routine, r8 APC mode, r9 normal context.
GUEST_IMPORT(KeInitializeApc) {
  uint8_t* kapc = GuestToHost(GuestArg32(ctx.r3));
  std::memset(kapc, 0, kKapcSize);
  StoreBE8(kapc + 0, kKapcType);
  StoreBE8(kapc + 2, static_cast<uint8_t>(ctx.r8));
  StoreBE32(kapc + 4, GuestArg32(ctx.r4));
  StoreBE32(kapc + 16, GuestArg32(ctx.r5));
  StoreBE32(kapc + 20, GuestArg32(ctx.r6));
  StoreBE32(kapc + 24, GuestArg32(ctx.r7));
  StoreBE32(kapc + 28, GuestArg32(ctx.r9));
}

// r3 KAPC, r4 system argument 1, r5 system argument 2, r6 priority increment
// (ignored). Answers 1 when queued, 0 for an unknown thread or a record that
// is already queued. The inserted flag is read and set under KernelMutex
// only, so two threads can't queue one record twice.
GUEST_IMPORT(KeInsertQueueApc) {
  const uint32_t address = GuestArg32(ctx.r3);
  uint8_t* kapc = GuestToHost(address);
  std::lock_guard<kernel::HostMutex> hold(KernelMutex);
  kernel::GuestThread* thread = ThreadByKthreadLocked(LoadBE32(kapc + 4));
  if (thread == nullptr || LoadBE8(kapc + 3) != 0) {
    ctx.r3 = 0;
    return;
  }
  StoreBE32(kapc + 32, GuestArg32(ctx.r4));
  StoreBE32(kapc + 36, GuestArg32(ctx.r5));
  StoreBE8(kapc + 3, 1);
  QueueApc(*thread, {address, 0, 0, 0, 0});
  ctx.r3 = 1;
}

// r3 thread handle, r4 routine, r5..r7 its arguments.
GUEST_IMPORT(NtQueueApcThread) {
  auto* thread = dynamic_cast<kernel::GuestThread*>(ObjectFromHandle(GuestArg32(ctx.r3)));
  if (thread == nullptr) {
    ctx.r3 = kStatusInvalidHandle;
    return;
  }
  {
    std::lock_guard<kernel::HostMutex> hold(KernelMutex);
    QueueApc(*thread,
             {0, GuestArg32(ctx.r4), GuestArg32(ctx.r5), GuestArg32(ctx.r6), GuestArg32(ctx.r7)});
  }
  ctx.r3 = kStatusSuccess;
}

GUEST_IMPORT(KiApcNormalRoutineNop) {}
