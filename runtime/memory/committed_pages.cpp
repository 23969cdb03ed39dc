#include "runtime/memory/committed_pages.h"

#include "runtime/memory/guest_memory.h"

std::atomic<uint64_t> g_committed_page_bits[16385];

namespace {

constexpr uint64_t kPageShift = 12;
constexpr uint64_t kPages = kGuestReservationSize >> kPageShift;
static_assert((kPages + 63) / 64 == 16385);

void SetPages(uint64_t first, uint64_t end, bool marked) {
  for (uint64_t p = first; p < end && p < kPages; ++p) {
    const uint64_t bit = uint64_t{1} << (p % 64);
    if (marked) g_committed_page_bits[p / 64].fetch_or(bit, std::memory_order_release);
    else g_committed_page_bits[p / 64].fetch_and(~bit, std::memory_order_acq_rel);
  }
}

}  // namespace

void MarkCommittedPages(uint64_t guest_address, uint64_t size) {
  if (size == 0) size = 1;
  SetPages(guest_address >> kPageShift, (guest_address + size + 4095) >> kPageShift, true);
}

void ForgetCommittedPages(uint64_t guest_address, uint64_t size) {
  SetPages((guest_address + 4095) >> kPageShift, (guest_address + size) >> kPageShift, false);
}
