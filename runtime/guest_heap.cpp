/*
 * Hands out blocks of a guest address range. Free ranges and allocated blocks are kept in two maps
 * from start to size, and a bitmap holds one committed bit per 4 KB page. Both allocation calls
 * pick a free range and leave the split and the commit to Carve; Free merges the block with its
 * free neighbours. Allocating, freeing and looking up take the mutex, while Carve and the page
 * helpers rely on their caller to hold it.
 */
#include "runtime/guest_heap.h"

#include <algorithm>
#include <mutex>

#include "runtime/guest_memory.h"
#include "runtime/log.h"

namespace {
// Alignments from the guest need not be powers of two: round to multiples.
uint64_t RoundUp(uint64_t v, uint64_t alignment) {
  // RoundUp(100, 48) is 147 / 48 * 48 = 144; a bit mask would need a power of two.
  return (v + alignment - 1) / alignment * alignment;
}
uint64_t RoundDown(uint64_t v, uint64_t alignment) { return v / alignment * alignment; }
}  // namespace

// Page numbers count from start rounded down to a page: in hex, a heap from 10800 to 20000 counts
// from 10000, which makes 16 pages and one 64-bit word of bits.
GuestHeap::GuestHeap(uint32_t start, uint32_t end, uint32_t granularity, bool decommit_on_free)
    : start_(start & ~0xFFFu),
      committed_(((uint64_t{end} - (start & ~0xFFFu) + 0xFFF) / 0x1000 + 63) / 64, 0),
      granularity_(granularity),
      decommit_on_free_(decommit_on_free) {
  free_[start] = end - start;
}

bool GuestHeap::PagesCommitted(uint32_t a, uint32_t size) const {
  const uint32_t first = (a - start_) >> 12;
  const uint32_t last = static_cast<uint32_t>((uint64_t{a} + size - 1 - start_) >> 12);
  for (uint32_t p = first; p <= last; ++p) {
    if (!(committed_[p / 64] >> (p % 64) & 1)) return false;
  }
  return true;
}

void GuestHeap::MarkPages(uint32_t first_page, uint32_t end_page, bool committed) {
  for (uint32_t p = first_page; p < end_page; ++p) {
    if (committed) committed_[p / 64] |= uint64_t{1} << (p % 64);
    else committed_[p / 64] &= ~(uint64_t{1} << (p % 64));
  }
}

uint32_t GuestHeap::Allocate(uint32_t size, uint32_t alignment, bool top_down) {
  const uint64_t align = std::max<uint64_t>(alignment, granularity_);
  const uint64_t want = size ? RoundUp(size, granularity_) : granularity_;
  std::lock_guard<SrwMutex> lock(mutex_);
  if (!top_down) {
    for (const auto& [s, n] : free_) {
      const uint64_t a = RoundUp(s, align);
      // Address 0 is the failure result, so no block may start there.
      if (a != 0 && a + want <= uint64_t{s} + n) {
        return Carve(s, static_cast<uint32_t>(a), static_cast<uint32_t>(want));
      }
    }
  } else {
    for (auto it = free_.rbegin(); it != free_.rend(); ++it) {
      const uint64_t s = it->first, n = it->second;
      // Keeps s + n - want from wrapping below zero.
      if (want > s + n) continue;
      const uint64_t a = RoundDown(s + n - want, align);
      if (a >= s && a + want <= s + n && a != 0) {
        return Carve(it->first, static_cast<uint32_t>(a), static_cast<uint32_t>(want));
      }
    }
  }
  return 0;
}

uint32_t GuestHeap::AllocateAt(uint32_t at, uint32_t size, uint32_t alignment) {
  const uint64_t align = std::max<uint64_t>(alignment, granularity_);
  const uint64_t a = RoundDown(at, align);
  const uint64_t want = size ? RoundUp(size, align) : align;
  std::lock_guard<SrwMutex> lock(mutex_);
  // Stepping back from the first range above a gives the one range that can contain it.
  auto it = free_.upper_bound(static_cast<uint32_t>(a));
  if (it == free_.begin() || a == 0) return 0;
  --it;
  const uint64_t s = it->first, n = it->second;
  if (a < s || a + want > s + n) return 0;
  return Carve(it->first, static_cast<uint32_t>(a), static_cast<uint32_t>(want));
}

// The caller holds the mutex and has checked the fit. Taking 12000+1000 out of 10000+10000 leaves
// 10000+2000 and 13000+D000 free, all in hex.
uint32_t GuestHeap::Carve(uint32_t s, uint32_t a, uint32_t size) {
  const uint32_t n = free_[s];
  free_.erase(s);
  if (a > s) free_[s] = a - s;
  if (uint64_t{a} + size < uint64_t{s} + n) free_[a + size] = s + n - (a + size);
  if (!PagesCommitted(a, size)) {
    if (!CommitGuestMemory(a, size)) {
      Log("memory: commit of %08X+%X failed", a, size);
      return 0;
    }
    MarkPages((a - start_) >> 12,
              static_cast<uint32_t>((uint64_t{a} + size - 1 - start_) >> 12) + 1, true);
  }
  allocated_[a] = size;
  return a;
}

uint32_t GuestHeap::Free(uint32_t guest_address) {
  std::lock_guard<SrwMutex> lock(mutex_);
  auto block = allocated_.find(guest_address);
  if (block == allocated_.end()) return 0;
  const uint32_t a = block->first;
  const uint32_t size = block->second;
  allocated_.erase(block);
  if (decommit_on_free_ && (a & 0xFFF) == 0) {
    DecommitGuestMemory(a, size);  // the whole pages inside the block
    // The end is rounded down, so a last page the block may share with a neighbour stays marked:
    // 10000+1800 clears one page.
    MarkPages((a - start_) >> 12, static_cast<uint32_t>((uint64_t{a} + size - start_) >> 12),
              false);
  }

  uint32_t start = a;
  uint64_t length = size;
  auto next = free_.find(a + size);
  // A block ending at 4 GB makes a + size wrap to 0; a range found there is no neighbour.
  if (next != free_.end() && next->first > a) {
    length += next->second;
    free_.erase(next);
  }
  auto prev = free_.lower_bound(a);
  if (prev != free_.begin()) {
    --prev;
    if (uint64_t{prev->first} + prev->second == a) {
      start = prev->first;
      length += prev->second;
      free_.erase(prev);
    }
  }
  free_[start] = static_cast<uint32_t>(length);
  return size;
}

bool GuestHeap::FindBlock(uint32_t guest_address, Block* out) const {
  std::lock_guard<SrwMutex> lock(mutex_);
  auto it = allocated_.upper_bound(guest_address);
  if (it == allocated_.begin()) return false;
  --it;
  // The end is exclusive: the address just past a block isn't in it.
  if (uint64_t{guest_address} >= uint64_t{it->first} + it->second) return false;
  if (out) *out = {it->first, it->second};
  return true;
}

std::vector<std::pair<uint32_t, uint32_t>> GuestHeap::FreeRanges() const {
  std::lock_guard<SrwMutex> lock(mutex_);
  return {free_.begin(), free_.end()};
}
