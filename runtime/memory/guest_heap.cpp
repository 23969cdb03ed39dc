/*
 * Hands out blocks of one guest address range. Two maps from start to size, free_ and allocated_,
 * hold the ranges, and a bitmap records which pages are committed. The allocators search free_,
 * then Carve moves the block across and commits pages if needed; Free moves it back and merges it
 * with touching neighbours, so no two free ranges adjoin. The public methods take mutex_; Carve,
 * PagesCommitted and MarkPages rely on it being held. Address 0 is never handed out, because 0
 * means failure.
 */
#include "runtime/memory/guest_heap.h"

#include <algorithm>
#include <mutex>

#include "runtime/memory/guest_memory.h"
#include "runtime/log/log.h"

namespace {
// Alignments from the guest need not be powers of two: round to multiples.
uint64_t RoundUp(uint64_t v, uint64_t alignment) {
  return (v + alignment - 1) / alignment * alignment;
}
uint64_t RoundDown(uint64_t v, uint64_t alignment) { return v / alignment * alignment; }
}  // namespace

// Bit p of committed_ stands for the page at start_ + p * 0x1000, so start_ is rounded down to a
// page while the free range begins at the exact start. From 0x10800 to 0x12000 that is two pages,
// held in one 64-bit word.
GuestHeap::GuestHeap(uint32_t start, uint32_t end, uint32_t granularity, bool decommit_on_free)
    : start_(start & ~0xFFFu),
      committed_(((uint64_t{end} - (start & ~0xFFFu) + 0xFFF) / 0x1000 + 63) / 64, 0),
      granularity_(granularity),
      decommit_on_free_(decommit_on_free) {
  free_[start] = end - start;
}

// Needs a size of at least 1, since the last page is found from the last byte.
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
      // Aligning can skip the front of a range: 0x11000 with alignment 0x10000 gives 0x20000, and
      // the block must still fit behind that.
      if (a != 0 && a + want <= uint64_t{s} + n) {
        return Carve(s, static_cast<uint32_t>(a), static_cast<uint32_t>(want));
      }
    }
  } else {
    for (auto it = free_.rbegin(); it != free_.rend(); ++it) {
      const uint64_t s = it->first, n = it->second;
      // Without this test the unsigned subtraction below would wrap for ranges smaller than the
      // block.
      if (want > s + n) continue;
      // Range 0x10000+0x5000, want 0x2000, alignment 0x4000: 0x13000 rounds down to 0x10000, and
      // the 0x3000 bytes behind the block stay free.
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
  // The only range that can hold a is the last one starting at or before it, one step back from
  // upper_bound.
  auto it = free_.upper_bound(static_cast<uint32_t>(a));
  if (it == free_.begin() || a == 0) return 0;
  --it;
  const uint64_t s = it->first, n = it->second;
  if (a < s || a + want > s + n) return 0;
  return Carve(it->first, static_cast<uint32_t>(a), static_cast<uint32_t>(want));
}

namespace {
using RangeMap = std::map<uint32_t, uint32_t>;
// Inserts key -> value, reusing the spare node when there is one.
void Put(RangeMap& map, RangeMap::node_type& spare, uint32_t key, uint32_t value) {
  if (spare) {
    spare.key() = key;
    spare.mapped() = value;
    // The move leaves spare empty, so a later Put with the same spare allocates a node.
    map.insert(std::move(spare));
  } else {
    map.emplace(key, value);
  }
}
}  // namespace

// Both maps hold the same node type, so a node taken out of one map is
// reused in the other: the common carve and free allocate no node.
uint32_t GuestHeap::Carve(uint32_t s, uint32_t a, uint32_t size) {
  auto range = free_.find(s);
  const uint64_t range_end = uint64_t{s} + range->second;
  const uint64_t block_end = uint64_t{a} + size;
  RangeMap::node_type spare;
  if (a > s) range->second = a - s;  // the part in front stays free in place
  else spare = free_.extract(range);
  // Taking 0x2000+0x1000 out of 0x1000+0x4000 leaves 0x1000+0x1000 in front and 0x3000+0x2000
  // behind.
  if (block_end < range_end) {
    Put(free_, spare, static_cast<uint32_t>(block_end),
        static_cast<uint32_t>(range_end - block_end));
  }
  if (!PagesCommitted(a, size)) {
    if (!CommitGuestMemory(a, size)) {
      Log("memory: commit of %08X+%X failed", a, size);
      return 0;
    }
    // The end is rounded up, so a partly covered last page is marked too.
    MarkPages((a - start_) >> 12, static_cast<uint32_t>((block_end - 1 - start_) >> 12) + 1,
              true);
  }
  Put(allocated_, spare, a, size);
  return a;
}

uint32_t GuestHeap::Free(uint32_t guest_address) { return Free(guest_address, nullptr, nullptr); }

uint32_t GuestHeap::Free(uint32_t guest_address, ReleaseFn released, void* context) {
  std::lock_guard<SrwMutex> lock(mutex_);
  auto block = allocated_.find(guest_address);
  if (block == allocated_.end()) return 0;
  auto node = allocated_.extract(block);
  const uint32_t a = node.key();
  const uint32_t size = node.mapped();
  const uint64_t end = uint64_t{a} + size;
  // Runs under the lock and before the decommit, while the block's pages are still in place.
  if (released) released(a, size, context);
  if (decommit_on_free_ && (a & 0xFFF) == 0) {
    DecommitGuestMemory(a, size);  // the whole pages inside the block
    // The end is rounded down here to match the decommit: a last page the block only partly covers
    // may hold a neighbour's data and stays marked.
    MarkPages((a - start_) >> 12, static_cast<uint32_t>((end - start_) >> 12), false);
  }

  // A block ending at 4 GB has no successor; cast to 32 bits, its end would become 0.
  auto next = end <= 0xFFFFFFFFull ? free_.find(static_cast<uint32_t>(end)) : free_.end();
  auto prev = free_.lower_bound(a);
  bool merge_prev = false;
  if (prev != free_.begin()) {
    --prev;
    merge_prev = uint64_t{prev->first} + prev->second == a;
  }
  const uint32_t next_size = next != free_.end() ? next->second : 0;
  if (merge_prev) {
    prev->second += size + next_size;
    if (next != free_.end()) free_.erase(next);
  } else {
    if (next != free_.end()) free_.erase(next);
    // Reuses the node taken from allocated_; when merging into prev, that node is simply dropped.
    Put(free_, node, a, size + next_size);
  }
  return size;
}

bool GuestHeap::FindBlock(uint32_t guest_address, Block* out) const {
  std::lock_guard<SrwMutex> lock(mutex_);
  auto it = allocated_.upper_bound(guest_address);
  if (it == allocated_.begin()) return false;
  --it;
  // Compared in 64 bits, as a block's end can be 4 GB itself.
  if (uint64_t{guest_address} >= uint64_t{it->first} + it->second) return false;
  if (out) *out = {it->first, it->second};
  return true;
}

std::vector<std::pair<uint32_t, uint32_t>> GuestHeap::FreeRanges() const {
  std::lock_guard<SrwMutex> lock(mutex_);
  return {free_.begin(), free_.end()};
}
