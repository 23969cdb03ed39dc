// Setting and clearing events, releasing semaphores and mutants.
#include <mutex>

#include "runtime/binding/guest_arg.h"
#include "runtime/memory/guest_bytes.h"
#include "runtime/binding/guest_import.h"
#include "runtime/memory/guest_memory.h"
#include "runtime/kernel/threads/guest_thread.h"
#include "runtime/kernel/objects/handle_table.h"
#include "runtime/kernel/objects/kernel_mutex.h"

namespace {
constexpr uint32_t kStatusMutantNotOwned = 0xC0000046;
constexpr uint32_t kStatusSemaphoreLimitExceeded = 0xC0000047;

kernel::KEvent* EventByHandle(uint64_t reg) {
  return dynamic_cast<kernel::KEvent*>(ObjectFromHandle(GuestArg32(reg)));
}
}  // namespace

// r3 handle, r4 previous-state address or 0.
GUEST_IMPORT(NtSetEvent) {
  kernel::KEvent* event = EventByHandle(ctx.r3);
  if (event == nullptr) {
    ctx.r3 = kStatusInvalidHandle;
    return;
  }
  const bool previous = SetEventState(event, true);
  if (GuestArg32(ctx.r4) != 0) StoreBE32(GuestToHost(GuestArg32(ctx.r4)), previous ? 1 : 0);
  ctx.r3 = kStatusSuccess;
}

GUEST_IMPORT(NtClearEvent) {
  kernel::KEvent* event = EventByHandle(ctx.r3);
  if (event == nullptr) {
    ctx.r3 = kStatusInvalidHandle;
    return;
  }
  SetEventState(event, false);
  ctx.r3 = kStatusSuccess;
}

// r3 guest event record, r4 increment, r5 wait flag (both ignored); answers
// the previous state.
GUEST_IMPORT(KeSetEvent) {
  ctx.r3 = SetEventState(ObjectFromDispatcher(GuestArg32(ctx.r3)), true) ? 1 : 0;
}

GUEST_IMPORT(KeResetEvent) {
  ctx.r3 = SetEventState(ObjectFromDispatcher(GuestArg32(ctx.r3)), false) ? 1 : 0;
}

// r3 handle, r4 release count, r5 previous-count address or 0. The release
// count is the register's unsigned 32-bit value and the sum is formed in 64
// bits, so neither a huge count nor one with the top bit set (which as a
// signed value would take counts away) can slip under the limit.
GUEST_IMPORT(NtReleaseSemaphore) {
  auto* semaphore = dynamic_cast<kernel::KSemaphore*>(ObjectFromHandle(GuestArg32(ctx.r3)));
  if (semaphore == nullptr) {
    ctx.r3 = kStatusInvalidHandle;
    return;
  }
  const uint32_t release = GuestArg32(ctx.r4);
  std::lock_guard<kernel::HostMutex> hold(KernelMutex);
  semaphore->PullState();
  const int32_t previous = semaphore->count;
  if (int64_t{previous} + int64_t{release} > int64_t{semaphore->limit}) {
    ctx.r3 = kStatusSemaphoreLimitExceeded;
    return;
  }
  semaphore->count = static_cast<int32_t>(int64_t{previous} + int64_t{release});
  semaphore->PushState();
  NotifyKernelWaiters();
  if (GuestArg32(ctx.r5) != 0) {
    StoreBE32(GuestToHost(GuestArg32(ctx.r5)), static_cast<uint32_t>(previous));
  }
  ctx.r3 = kStatusSuccess;
}

// r3 handle, r4 previous-count address or 0 (receives 1 minus the recursion
// count before the release).
GUEST_IMPORT(NtReleaseMutant) {
  auto* mutant = dynamic_cast<kernel::KMutant*>(ObjectFromHandle(GuestArg32(ctx.r3)));
  if (mutant == nullptr) {
    ctx.r3 = kStatusInvalidHandle;
    return;
  }
  kernel::GuestThread* self = CurrentGuestThread();
  std::lock_guard<kernel::HostMutex> hold(KernelMutex);
  if (mutant->owner == nullptr || mutant->owner != self) {
    ctx.r3 = kStatusMutantNotOwned;
    return;
  }
  const int32_t before = mutant->recursion_count;
  mutant->recursion_count -= 1;
  if (mutant->recursion_count <= 0) {
    mutant->recursion_count = 0;
    mutant->owner = nullptr;
  }
  mutant->PushState();
  NotifyKernelWaiters();
  if (GuestArg32(ctx.r4) != 0) {
    StoreBE32(GuestToHost(GuestArg32(ctx.r4)), static_cast<uint32_t>(1 - before));
  }
  ctx.r3 = kStatusSuccess;
}
