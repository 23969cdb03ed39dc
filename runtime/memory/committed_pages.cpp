/*
 * Sets and clears page marks, rounding outward when marking and inward when forgetting.
 */
#include "runtime/memory/committed_pages.h"

#include "runtime/memory/guest_memory.h"

std::atomic<uint8_t> g_committed_pages[kCommittedPageCount];

namespace {

constexpr uint64_t kPageShift = 12;
static_assert(kCommittedPageCount == kGuestReservationSize >> kPageShift);

void SetPages(uint64_t first, uint64_t end, bool marked) {
  for (uint64_t p = first; p < end && p < kCommittedPageCount; ++p) {
    // Pairs with the acquire loads in the header: whoever sees the mark also sees the commit
    // before it.
    g_committed_pages[p].store(marked ? 1 : 0, std::memory_order_release);
  }
}

}  // namespace

void MarkCommittedPages(uint64_t guest_address, uint64_t size) {
  if (size == 0) size = 1;
  SetPages(guest_address >> kPageShift, (guest_address + size + 4095) >> kPageShift, true);
}

void ForgetCommittedPages(uint64_t guest_address, uint64_t size) {
  // For 0x10FFF+2 both bounds are 0x11, so nothing is unmarked.
  SetPages((guest_address + 4095) >> kPageShift, (guest_address + size) >> kPageShift, false);
}
