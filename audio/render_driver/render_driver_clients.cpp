/*
 * Keeps a fixed table of slots that claims and releases change through atomics alone, without a
 * lock. The active flag decides whether a slot is taken; the generation tells a thread whether the
 * claim it was started for still holds.
 */
#include "audio/render_driver/render_driver_clients.h"

#include "runtime/memory/guest_memory.h"

namespace {
RenderDriverSlot g_slots[kRenderDriverSlots];
}  // namespace

RenderDriverSlot& RenderDriverSlotAt(int index) { return g_slots[index]; }

SlotClaim ClaimRenderDriverSlot(uint32_t callback, uint32_t argument_be) {
  for (int n = 0; n < kRenderDriverSlots; ++n) {
    RenderDriverSlot& slot = g_slots[n];
    bool expected = false;
    if (!slot.active.compare_exchange_strong(expected, true, std::memory_order_acq_rel)) continue;
    uint32_t word = slot.argument_word.load(std::memory_order_acquire);
    if (word == 0) {
      word = RuntimeHeapAlloc(4, 16);
      if (word == 0) {
        slot.active.store(false, std::memory_order_release);
        return {};
      }
      slot.argument_word.store(word, std::memory_order_release);
    }
    // Kept as the guest wrote it: the word is guest data.
    __builtin_memcpy(GuestToHost(word), &argument_be, 4);
    slot.callback.store(callback, std::memory_order_release);
    // fetch_add answers the old value, hence the + 1: a slot's first claim gets 1, its release
    // makes 2, the next claim gets 3.
    const uint32_t generation = slot.generation.fetch_add(1, std::memory_order_acq_rel) + 1;
    return {n, generation};
  }
  return {};
}

bool ReleaseRenderDriverSlot(uint32_t driver_id) {
  if ((driver_id >> 16) != (kDriverIdBase >> 16) || (driver_id & 0xFFFF) >= kRenderDriverSlots) {
    return false;
  }
  RenderDriverSlot& slot = g_slots[driver_id & 0xFFFF];
  // This comes before the flag clears: the other way round, a new claim could slip in between and
  // be made stale at once.
  slot.generation.fetch_add(1, std::memory_order_acq_rel);
  slot.active.exchange(false, std::memory_order_acq_rel);
  return true;
}

bool RenderDriverClaimCurrent(int slot, uint32_t generation) {
  const RenderDriverSlot& s = g_slots[slot];
  return s.active.load(std::memory_order_acquire) &&
         s.generation.load(std::memory_order_acquire) == generation;
}
