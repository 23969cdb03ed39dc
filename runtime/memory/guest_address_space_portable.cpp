// The guest reservation where there is no Windows (the native test and fuzz
// build): one inaccessible anonymous mapping, pages made readable and
// writable on commit, and a record of the committed pages (the system does
// not answer that question for a mapping). The physical windows are never
// aliased here.
#if !defined(_WIN32)
#include <sys/mman.h>

#include <map>
#include <mutex>
#include <vector>

#include "runtime/log/log.h"
#include "runtime/memory/guest_address_space.h"
#include "runtime/memory/guest_memory.h"

namespace {
constexpr uint64_t kPageSize = 0x1000;

std::mutex g_lock;
std::map<const uint8_t*, std::vector<bool>> g_committed;  // by space base, one bit a page

void Mark(const GuestSpace& space, uint64_t first, uint64_t end, bool committed) {
  std::vector<bool>& pages = g_committed[space.base];
  for (uint64_t p = first / kPageSize; p < end / kPageSize; ++p) pages[p] = committed;
}
}  // namespace

GuestSpace ReserveGuestSpace(ReservationMode) {
  GuestSpace space;
  void* p = mmap(nullptr, kGuestReservationSize, PROT_NONE,
                 MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (p == MAP_FAILED) return space;
  space.base = static_cast<uint8_t*>(p);
  std::lock_guard<std::mutex> hold(g_lock);
  g_committed[space.base].assign(kGuestReservationSize / kPageSize, false);
  Log("guest memory reserved at host %p", p);
  return space;
}

bool CommitGuestSpace(const GuestSpace& space, uint32_t guest_address, uint32_t size) {
  if (!space.base) return false;
  const uint64_t first = guest_address & ~(kPageSize - 1);
  const uint64_t end =
      (uint64_t{guest_address} + (size ? size : 1) + kPageSize - 1) & ~(kPageSize - 1);
  if (mprotect(space.base + first, end - first, PROT_READ | PROT_WRITE) != 0) return false;
  std::lock_guard<std::mutex> hold(g_lock);
  Mark(space, first, end, true);
  return true;
}

void DecommitGuestSpace(const GuestSpace& space, uint32_t guest_address, uint32_t size) {
  if (!space.base || size == 0) return;
  const uint64_t first = (uint64_t{guest_address} + kPageSize - 1) & ~(kPageSize - 1);
  const uint64_t end = (uint64_t{guest_address} + size) & ~(kPageSize - 1);
  if (end <= first) return;
  madvise(space.base + first, end - first, MADV_DONTNEED);  // zero when committed again
  mprotect(space.base + first, end - first, PROT_NONE);
  std::lock_guard<std::mutex> hold(g_lock);
  Mark(space, first, end, false);
}

bool GuestSpaceCommitted(const GuestSpace& space, uint64_t guest_address, uint64_t size) {
  if (size == 0) size = 1;
  if (!space.base || guest_address >= kGuestReservationSize ||
      size > kGuestReservationSize - guest_address) {
    return false;
  }
  std::lock_guard<std::mutex> hold(g_lock);
  const std::vector<bool>& pages = g_committed[space.base];
  for (uint64_t p = guest_address / kPageSize; p <= (guest_address + size - 1) / kPageSize; ++p) {
    if (!pages[p]) return false;
  }
  return true;
}

uint64_t GuestSpaceCommittedEnd(const GuestSpace& space, uint64_t guest_address) {
  if (!space.base || guest_address >= kGuestReservationSize) return 0;
  std::lock_guard<std::mutex> hold(g_lock);
  const std::vector<bool>& pages = g_committed[space.base];
  uint64_t p = guest_address / kPageSize;
  if (p >= pages.size() || !pages[p]) return 0;
  while (p < pages.size() && pages[p]) ++p;
  const uint64_t end = p * kPageSize;
  return end < kGuestReservationSize ? end : kGuestReservationSize;
}
#endif
