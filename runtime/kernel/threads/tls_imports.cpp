// Thread-local storage slots: one process-wide allocation mask of 64 slots,
// and 64 values per guest thread touched only by their own thread.
#include <atomic>

#include "runtime/binding/guest_arg.h"
#include "runtime/binding/guest_import.h"
#include "runtime/kernel/threads/guest_thread.h"

namespace {
constexpr uint32_t kTlsSlots = 64;
std::atomic<uint64_t> g_tls_mask{0};
}  // namespace

// Answers the lowest free slot, 0xFFFFFFFF when all are taken.
GUEST_IMPORT(KeTlsAlloc) {
  uint64_t mask = g_tls_mask.load(std::memory_order_relaxed);
  for (;;) {
    if (mask == ~uint64_t{0}) {
      ctx.r3 = 0xFFFFFFFFu;
      return;
    }
    const uint32_t slot = static_cast<uint32_t>(__builtin_ctzll(~mask));
    if (g_tls_mask.compare_exchange_weak(mask, mask | (uint64_t{1} << slot),
                                         std::memory_order_acq_rel)) {
      ctx.r3 = slot;
      return;
    }
  }
}

// r3 index. Slot values in the threads are left as they are.
GUEST_IMPORT(KeTlsFree) {
  const uint32_t index = GuestArg32(ctx.r3);
  if (index >= kTlsSlots) {
    ctx.r3 = 0;
    return;
  }
  g_tls_mask.fetch_and(~(uint64_t{1} << index), std::memory_order_acq_rel);
  ctx.r3 = 1;
}

GUEST_IMPORT(KeTlsGetValue) {
  const uint32_t index = GuestArg32(ctx.r3);
  kernel::GuestThread* self = CurrentGuestThread();
  ctx.r3 = index < kTlsSlots && self != nullptr ? self->tls_slots[index] : 0;
}

// r3 index, r4 value (its low 32 bits are kept).
GUEST_IMPORT(KeTlsSetValue) {
  const uint32_t index = GuestArg32(ctx.r3);
  kernel::GuestThread* self = CurrentGuestThread();
  if (index >= kTlsSlots || self == nullptr) {
    ctx.r3 = 0;
    return;
  }
  self->tls_slots[index] = GuestArg32(ctx.r4);
  ctx.r3 = 1;
}
