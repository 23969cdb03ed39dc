// A bitmap of the guest pages that CommitGuestMemory made read-write, so
// that GuestRangeCommitted can answer the common case without asking the
// system. A set bit is a promise: it is set only after the commit succeeded
// and cleared before the page is decommitted, and nothing else in the host
// changes guest pages. A clear bit only means "ask the system".
#pragma once
#include <atomic>
#include <cstdint>

// One bit a page of the whole reservation (4 GB + 64 KB).
extern std::atomic<uint64_t> g_committed_page_bits[16385];

void MarkCommittedPages(uint64_t guest_address, uint64_t size);
// Clears the whole pages inside [address, address + size), the ones a decommit frees.
void ForgetCommittedPages(uint64_t guest_address, uint64_t size);
// Every page of [address, address + size) is marked; size 0 counts as 1.
// Inline: hot paths check guest records with it on every call.
inline bool PagesMarkedCommitted(uint64_t guest_address, uint64_t size) {
  constexpr uint64_t kPages = 16385 * 64;
  const uint64_t first = guest_address >> 12;
  const uint64_t end = (guest_address + (size ? size : 1) + 4095) >> 12;
  if (end > kPages || end <= first) return false;
  for (uint64_t p = first; p < end; ++p) {
    if (!(g_committed_page_bits[p / 64].load(std::memory_order_acquire) >> (p % 64) & 1)) return false;
  }
  return true;
}
// The page holding a 32-bit guest address is marked: one bitmap load.
inline bool PageMarkedCommitted(uint32_t guest_address) {
  return g_committed_page_bits[guest_address >> 18].load(std::memory_order_acquire) >> (guest_address >> 12 & 63) & 1;
}
// The common case of PagesMarkedCommitted in one bitmap load: a range of
// 1 byte or more inside one page below 4 GB whose bit is set. False
// otherwise (a range across pages, past 4 GB, or an unmarked page), which
// only means "check the long way".
inline bool OnePageMarkedCommitted(uint64_t guest_address, uint64_t size) {
  if (size - 1 >= 0x1000 || (guest_address & 0xFFF) > 0x1000 - size || guest_address >> 32) return false;
  return PageMarkedCommitted(static_cast<uint32_t>(guest_address));
}
