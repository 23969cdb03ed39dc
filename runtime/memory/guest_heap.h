// A range allocator over one range of guest addresses. Free ranges are kept
// merged; every block is a multiple of the granularity and starts on a
// multiple of max(alignment, granularity). Blocks are committed when they are
// carved and, for heaps that decommit on free, decommitted when freed.
#pragma once
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "runtime/memory/srw_lock.h"

class GuestHeap {
 public:
  // [start, end) in guest addresses; granularity is a power of two.
  GuestHeap(uint32_t start, uint32_t end, uint32_t granularity, bool decommit_on_free);
  GuestHeap(const GuestHeap&) = delete;
  GuestHeap& operator=(const GuestHeap&) = delete;

  // A committed block, or 0 when nothing fits (or its commit failed).
  uint32_t Allocate(uint32_t size, uint32_t alignment, bool top_down);
  // Carves a block starting at exactly `at` (a multiple of the alignment),
  // `size` rounded up to max(alignment, granularity); 0 when that range is not
  // wholly free.
  uint32_t AllocateAt(uint32_t at, uint32_t size, uint32_t alignment);
  // The size freed, 0 when no block starts at the address.
  uint32_t Free(uint32_t guest_address);
  // As Free; `released` runs under the heap's mutex with the block's start
  // and size before the range is free again, so whatever it undoes can't
  // touch a block another thread takes there next.
  using ReleaseFn = void (*)(uint32_t start, uint32_t size, void* context);
  uint32_t Free(uint32_t guest_address, ReleaseFn released, void* context);

  struct Block {
    uint32_t start = 0;
    uint32_t size = 0;
  };
  // The live block that contains the address, if any.
  bool FindBlock(uint32_t guest_address, Block* out) const;
  // The free ranges in ascending order (start, size).
  std::vector<std::pair<uint32_t, uint32_t>> FreeRanges() const;

  uint32_t granularity() const { return granularity_; }

 private:
  // The caller holds the mutex; [s, s + n) is the free range that holds
  // [a, a + size).
  uint32_t Carve(uint32_t s, uint32_t a, uint32_t size);

  // Pages of the range known to be committed: a carve that lies wholly on
  // them skips the system call (heaps that never decommit pay it only once
  // per page).
  bool PagesCommitted(uint32_t a, uint32_t size) const;
  void MarkPages(uint32_t first_page, uint32_t end_page, bool committed);

  mutable SrwMutex mutex_;
  const uint32_t start_;
  std::vector<uint64_t> committed_;  // one bit per 4 KB page from start_ & ~0xFFF
  std::map<uint32_t, uint32_t> free_;       // start -> size
  std::map<uint32_t, uint32_t> allocated_;  // start -> size
  const uint32_t granularity_;
  const bool decommit_on_free_;
};
