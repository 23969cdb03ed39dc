// A map of the guest pages that CommitGuestMemory made read-write, one byte
// a page, so that GuestRangeCommitted can answer the common case without
// asking the system, and a hot path can check a page with one compare of
// memory. A marked page is a promise: it is marked only after the commit
// succeeded and unmarked before the page is decommitted, and nothing else in
// the host changes guest pages. An unmarked page only means "ask the
// system".
#pragma once
#include <atomic>
#include <cstdint>

// The pages of the whole reservation (4 GB + 64 KB).
constexpr uint64_t kCommittedPageCount = 0x100010;
extern std::atomic<uint8_t> g_committed_pages[kCommittedPageCount];

void MarkCommittedPages(uint64_t guest_address, uint64_t size);
// Unmarks the whole pages inside [address, address + size), the ones a decommit frees.
void ForgetCommittedPages(uint64_t guest_address, uint64_t size);
// Every page of [address, address + size) is marked; size 0 counts as 1.
// Inline: hot paths check guest records with it on every call.
inline bool PagesMarkedCommitted(uint64_t guest_address, uint64_t size) {
  const uint64_t first = guest_address >> 12;
  const uint64_t end = (guest_address + (size ? size : 1) + 4095) >> 12;
  if (end > kCommittedPageCount || end <= first) return false;
  for (uint64_t p = first; p < end; ++p) {
    if (!g_committed_pages[p].load(std::memory_order_acquire)) return false;
  }
  return true;
}
// The page holding a 32-bit guest address is marked: one load.
inline bool PageMarkedCommitted(uint32_t guest_address) {
  return g_committed_pages[guest_address >> 12].load(std::memory_order_acquire) != 0;
}
// The common case of PagesMarkedCommitted in one load: a range of 1 byte or
// more inside one page below 4 GB that is marked. False otherwise (a range
// across pages, past 4 GB, or an unmarked page), which only means "check
// the long way".
inline bool OnePageMarkedCommitted(uint64_t guest_address, uint64_t size) {
  if (size - 1 >= 0x1000 || (guest_address & 0xFFF) > 0x1000 - size || guest_address >> 32) return false;
  return PageMarkedCommitted(static_cast<uint32_t>(guest_address));
}
