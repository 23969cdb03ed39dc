#include "runtime/memory/physical_memory.h"

#include <atomic>
#include <cstring>
#include <map>
#include <mutex>

#include "runtime/memory/guest_address_space.h"
#include "runtime/memory/guest_heaps.h"
#include "runtime/memory/guest_memory.h"
#include "runtime/memory/srw_lock.h"

namespace {

constexpr uint32_t kPageSize = 0x1000;
constexpr uint32_t kPhysicalPages = kPhysicalWindowSize / kPageSize;  // 0x20000

struct PhysicalAllocation {
  uint32_t size;
  uint32_t guest_address;
};

SrwMutex g_allocations_mutex;
std::map<uint32_t, PhysicalAllocation>& Allocations() {
  static auto* allocations = new std::map<uint32_t, PhysicalAllocation>();
  return *allocations;
}
// Guest address of each physical 4 KB page, 0 when not allocated. Written
// under g_allocations_mutex, read without a lock.
std::atomic<uint32_t> g_page_table[kPhysicalPages];

void SetPages(uint32_t physical, uint32_t size, uint32_t guest_address) {
  for (uint32_t k = 0; k < size / kPageSize; ++k) {
    const uint32_t page = (physical >> 12) + k;
    if (page >= kPhysicalPages) break;
    g_page_table[page].store(guest_address ? guest_address + k * kPageSize : 0,
                             std::memory_order_relaxed);
  }
}

}  // namespace

uint32_t PhysicalAddressOf(uint32_t guest_address) {
  const uint32_t offset = guest_address & (kPhysicalWindowSize - 1);
  return guest_address >= kPhysicalWindow4K ? offset + kPageSize : offset;
}

uint32_t PhysicalHeapAlloc(uint32_t size, uint32_t alignment, uint32_t protect) {
  uint32_t page_size = kPageSize;
  uint32_t window = kPhysicalWindow4K;
  if (protect & kPhysicalProtect64K) {
    page_size = 0x10000;
    window = kPhysicalWindow64K;
  } else if (protect & kPhysicalProtect16M) {
    page_size = 0x1000000;
    window = kPhysicalWindow16M;
  }
  const uint64_t rounded = (uint64_t{size} + page_size - 1) / page_size * page_size;
  const uint64_t with_guard = rounded + (window == kPhysicalWindow4K ? kPageSize : 0);
  if (with_guard >= kPhysicalWindowSize) return 0;  // larger than all physical memory
  const uint32_t c = static_cast<uint32_t>(rounded);
  const uint32_t d = static_cast<uint32_t>(with_guard);

  const uint32_t o = PhysicalHeap().Allocate(d, alignment > page_size ? alignment : page_size,
                                             false);
  if (o == 0) return 0;
  const uint32_t g = window + o;
  if (!CommitGuestMemory(g, d)) return 0;
  // The shared section may still hold what an earlier block left there.
  if (PhysicalWindowsAliased()) std::memset(GuestBase() + g, 0, c);

  std::lock_guard<SrwMutex> lock(g_allocations_mutex);
  const uint32_t p = window == kPhysicalWindow4K ? o + kPageSize : o;
  Allocations()[p] = {c, g};
  SetPages(p, c, g);
  return g;
}

void FreePhysicalMemory(uint32_t guest_address) {
  // Only window addresses name physical blocks; anything lower would make the
  // free below decommit unrelated guest memory (an image, a heap).
  if (guest_address < kPhysicalWindow64K) return;
  {
    std::lock_guard<SrwMutex> lock(g_allocations_mutex);
    auto it = Allocations().find(PhysicalAddressOf(guest_address));
    if (it != Allocations().end()) {
      SetPages(it->first, it->second.size, 0);
      Allocations().erase(it);
    }
  }
  // The window's pages are decommitted while the heap still holds the
  // block: once it is free, another thread may take and commit them. With
  // aliased windows the section stays as it is (DecommitGuestMemory leaves
  // it alone).
  const uint32_t window = guest_address & ~(kPhysicalWindowSize - 1);
  PhysicalHeap().Free(
      guest_address & (kPhysicalWindowSize - 1),
      [](uint32_t offset, uint32_t size, void* window_base) {
        DecommitGuestMemory(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window_base)) + offset,
                            size);
      },
      reinterpret_cast<void*>(uintptr_t{window}));
}

uint32_t PhysicalToGuest(uint32_t physical_address) {
  const uint32_t e =
      g_page_table[(physical_address >> 12) & (kPhysicalPages - 1)].load(std::memory_order_relaxed);
  return e ? e + (physical_address & 0xFFF) : 0;
}
