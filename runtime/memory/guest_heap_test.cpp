/*
 * Builds small GuestHeap objects over one private guest range and checks where blocks land, how
 * large they are and what the free list looks like afterwards. A test's heap starts with its whole
 * range free, so expected addresses can be written as offsets from the range's ends. The suite
 * reserves guest memory first, because carving a block commits real pages. Most checks read
 * results back through FindBlock, FreeRanges and GuestRangeCommitted, while the last two tests go
 * through the process-wide runtime heap, whose other blocks they can't assume anything about.
 */
#include "runtime/memory/guest_heap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

#include "runtime/memory/guest_heaps.h"
#include "runtime/memory/guest_memory.h"
#include "runtime/startup_steps.h"
#include "runtime/test_support/console_capture.h"

namespace {

using Ranges = std::vector<std::pair<uint32_t, uint32_t>>;

// Private heaps over guest ranges no other part of the runtime uses.
constexpr uint32_t kStart = 0x90000000;
// Exclusive end: the range is 1 MB, which is sixteen 64 KB granules.
constexpr uint32_t kEnd = 0x90100000;

class GuestHeapTest : public ::testing::Test {
 protected:
  // ReserveGuestMemory returns true at once when the reservation exists, so other suites in the
  // same process may call it too.
  static void SetUpTestSuite() { ASSERT_TRUE(ReserveGuestMemory()); }
  // Gives 0 for an address inside a block as well as for free space, so a nonzero result also
  // proves that the block starts at `a`.
  uint32_t BlockSize(const GuestHeap& heap, uint32_t a) {
    GuestHeap::Block b;
    return heap.FindBlock(a, &b) && b.start == a ? b.size : 0;
  }
};

// The first three fields are the request and the heap's granularity; the last two are what the
// block must look like.
struct SizeCase {
  uint32_t size;
  uint32_t alignment;
  uint32_t granularity;
  uint32_t block_size;
  uint32_t start_multiple;
};

class HeapSizes : public GuestHeapTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(HeapSizes, RoundSizeToGranulesAndStartOnTheAlignment) {
  const SizeCase c = GetParam();
  // Off by 0x10 so that the larger alignments have to skip ahead: with 0x100 the first usable
  // start is kStart + 0x100, with 64 KB granules it is kStart + 0x10000.
  GuestHeap heap(kStart + 0x10, kEnd, c.granularity, false);  // an unaligned start
  const uint32_t a = heap.Allocate(c.size, c.alignment, false);
  ASSERT_NE(a, 0u);
  EXPECT_EQ(a % c.start_multiple, 0u) << std::hex << a;
  EXPECT_EQ(BlockSize(heap, a), c.block_size);
  EXPECT_TRUE(GuestRangeCommitted(a, c.block_size));
}

// Size rounds to the granularity alone: 1 byte aligned to 0x100 still takes a 16-byte block, and
// 0x10001 bytes in 4 KB granules take 0x11000.
INSTANTIATE_TEST_SUITE_P(Cases, HeapSizes,
                         ::testing::Values(SizeCase{0, 16, 16, 16, 16},  // one granule
                                           SizeCase{17, 16, 16, 32, 16},
                                           SizeCase{1, 0x100, 16, 16, 0x100},
                                           SizeCase{1, 0, 16, 16, 16},        // no alignment asked
                                           SizeCase{40, 0x30, 16, 48, 0x30},  // not a power of two
                                           SizeCase{1, 0, 0x10000, 0x10000, 0x10000},
                                           SizeCase{0x10001, 0x1000, 0x1000, 0x11000, 0x1000}));

TEST_F(GuestHeapTest, FreedBlocksAreReusedAndMergedWithTheirNeighbours) {
  GuestHeap heap(kStart, kEnd, 16, false);
  const uint32_t a = heap.Allocate(0x100, 16, false);
  const uint32_t b = heap.Allocate(0x100, 16, false);
  const uint32_t c = heap.Allocate(0x100, 16, false);
  EXPECT_EQ(a, kStart);
  EXPECT_EQ(b, kStart + 0x100);
  EXPECT_EQ(c, kStart + 0x200);

  EXPECT_EQ(heap.Free(b), 0x100u);
  // Takes the lower half of the 0x100 hole; the free that follows must join it to the upper half
  // again, or the later range checks would show two pieces.
  EXPECT_EQ(heap.Allocate(0x80, 16, false), b);  // first fit reuses the hole
  EXPECT_EQ(heap.Free(b), 0x80u);

  EXPECT_EQ(heap.Free(a), 0x100u);  // merges with the following free range
  // Only c is still live, so it splits the free space: 0x200 bytes below it and everything from
  // kStart + 0x300 above it.
  EXPECT_EQ(heap.FreeRanges(), (Ranges{{kStart, 0x200}, {kStart + 0x300, kEnd - kStart - 0x300}}));
  EXPECT_EQ(heap.Free(c), 0x100u);  // merges on both sides
  EXPECT_EQ(heap.FreeRanges(), (Ranges{{kStart, kEnd - kStart}}));
}

TEST_F(GuestHeapTest, FreeingWhatStartsNoBlockDoesNothing) {
  GuestHeap heap(kStart, kEnd, 16, false);
  const uint32_t a = heap.Allocate(0x40, 16, false);
  // Snapshot to compare with after the rejected frees, which must leave the free list unchanged.
  const Ranges before = heap.FreeRanges();
  EXPECT_EQ(heap.Free(a + 0x10), 0u);  // inside a block
  EXPECT_EQ(heap.Free(kEnd - 0x100), 0u);  // free space
  EXPECT_EQ(heap.Free(0), 0u);
  EXPECT_EQ(heap.FreeRanges(), before);
  EXPECT_EQ(heap.Free(a), 0x40u);
  EXPECT_EQ(heap.Free(a), 0u);  // twice
}

TEST_F(GuestHeapTest, TopDownTakesTheHighestFit) {
  GuestHeap heap(kStart, kEnd, 0x10000, true);
  const uint32_t high = heap.Allocate(1, 0x10000, true);
  EXPECT_EQ(high, kEnd - 0x10000);
  // The top granule is taken, so the 0x20000 bytes end at kEnd - 0x10000 and start at kEnd -
  // 0x30000.
  EXPECT_EQ(heap.Allocate(0x20000, 0x10000, true), kEnd - 0x30000);
  EXPECT_EQ(heap.Allocate(1, 0x10000, false), kStart);
}

TEST_F(GuestHeapTest, NothingFitsGivesZero) {
  GuestHeap heap(kStart, kStart + 0x1000, 16, false);
  EXPECT_EQ(heap.Allocate(0x2000, 16, false), 0u);
  EXPECT_EQ(heap.Allocate(0x2000, 16, true), 0u);
  // Rounded up to 16 this is 0x100000000, which is 0 in 32 bits; a wrapped size would look like a
  // tiny request that fits.
  EXPECT_EQ(heap.Allocate(0xFFFFFFFF, 16, false), 0u);  // rounding past 4 GB
  EXPECT_EQ(heap.Allocate(0x1000, 16, false), kStart);
  EXPECT_EQ(heap.Allocate(1, 16, false), 0u);
  // A heap that starts at 0 never hands out address 0.
  GuestHeap low(0, 0x2000, 0x1000, false);
  // Address 0 is the failure value, so page 0 can't be handed out; once 0x1000 is taken the heap
  // counts as full.
  EXPECT_EQ(low.Allocate(1, 0x1000, true), 0x1000u);
  EXPECT_EQ(low.Allocate(1, 0x1000, true), 0u);
}

TEST_F(GuestHeapTest, AllocateAtCarvesExactlyWhereAskedWhenFree) {
  GuestHeap heap(kStart, kEnd, 0x10000, true);
  // The address is rounded down to the alignment, 0x23456 to 0x20000, and the size up to one
  // granule.
  EXPECT_EQ(heap.AllocateAt(kStart + 0x23456, 0x100, 0x10000), kStart + 0x20000);
  EXPECT_EQ(BlockSize(heap, kStart + 0x20000), 0x10000u);
  EXPECT_EQ(heap.AllocateAt(kStart + 0x20000, 1, 0x10000), 0u);     // taken
  EXPECT_EQ(heap.AllocateAt(kStart + 0x10000, 0x20000, 0x10000), 0u);  // runs into it
  EXPECT_EQ(heap.AllocateAt(kEnd, 1, 0x10000), 0u);                 // outside
  EXPECT_EQ(heap.AllocateAt(kStart, 0, 0x10000), kStart);           // size 0: one granule
  GuestHeap::Block block;
  // The last byte of the block is still inside it; the next address, checked below, is not.
  ASSERT_TRUE(heap.FindBlock(kStart + 0x2FFFF, &block));
  EXPECT_EQ(block.start, kStart + 0x20000);
  EXPECT_FALSE(heap.FindBlock(kStart + 0x30000, &block));
}

TEST_F(GuestHeapTest, DecommittingHeapsReleaseThePagesOfFreedBlocks) {
  // Each heap gets its own half of the range, so a decommit by one can't change the pages the
  // other is checked for.
  GuestHeap keep(kStart, kStart + 0x80000, 0x1000, false);
  GuestHeap drop(kStart + 0x80000, kEnd, 0x1000, true);
  const uint32_t k = keep.Allocate(0x2000, 0, false);
  const uint32_t d = drop.Allocate(0x2000, 0, false);
  ASSERT_TRUE(GuestRangeCommitted(k, 0x2000));
  ASSERT_TRUE(GuestRangeCommitted(d, 0x2000));
  keep.Free(k);
  drop.Free(d);
  EXPECT_TRUE(GuestRangeCommitted(k, 0x2000));
  // One byte per page, because a query over both pages would already fail if just one of them were
  // decommitted.
  EXPECT_FALSE(GuestRangeCommitted(d, 1));
  EXPECT_FALSE(GuestRangeCommitted(d + 0x1000, 1));
}

TEST_F(GuestHeapTest, ConcurrentAllocationsNeverOverlap) {
  GuestHeap heap(kStart, kEnd, 16, false);
  std::vector<std::vector<std::pair<uint32_t, uint32_t>>> kept(4);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 500; ++i) {
        // Sizes run from 16 to 112 bytes; even 2000 blocks of 112 bytes are 224000 bytes, well
        // within the 1 MB heap.
        const uint32_t size = 16 + (i % 7) * 16;
        const uint32_t a = heap.Allocate(size, 16, false);
        // Every third block is freed at once, so carving and merging interleave across threads.
        // Each thread appends only to its own kept[t], which therefore needs no lock.
        if (a && i % 3 == 0) heap.Free(a);
        else if (a) kept[t].push_back({a, size});
      }
    });
  }
  for (auto& th : threads) th.join();
  std::vector<std::pair<uint32_t, uint32_t>> all;
  for (auto& v : kept) all.insert(all.end(), v.begin(), v.end());
  std::sort(all.begin(), all.end());
  ASSERT_FALSE(all.empty());
  // With the blocks sorted by start, checking neighbours is enough to rule out any overlap;
  // touching blocks are fine.
  for (size_t i = 1; i < all.size(); ++i) {
    EXPECT_LE(all[i - 1].first + all[i - 1].second, all[i].first);
  }
}

TEST_F(GuestHeapTest, RuntimeHeapBlocksAreZeroedAndFreedBlocksReused) {
  const uint32_t a = RuntimeHeapAlloc(0x40, 16);
  ASSERT_GE(a, 0x20000000u);
  ASSERT_LT(a, 0x40000000u);
  // Dirties the block: this heap never decommits, so reused pages would still show 0xAB if nothing
  // cleared them.
  std::memset(GuestBase() + a, 0xAB, 0x40);
  RuntimeHeapFree(a);
  const uint32_t b = RuntimeHeapAlloc(0x40, 16);
  ASSERT_NE(b, 0u);
  EXPECT_LE(b, a);  // first fit: the freed block (or a lower hole) again
  const std::vector<uint8_t> zeros(0x40, 0);
  EXPECT_EQ(std::memcmp(GuestBase() + b, zeros.data(), zeros.size()), 0);
  RuntimeHeapFree(b);
  RuntimeHeapFree(0);  // ignored

  const uint32_t aligned = RuntimeHeapAlloc(8, 0x1000);
  EXPECT_EQ(aligned % 0x1000, 0u);
  RuntimeHeapFree(aligned);
}

TEST_F(GuestHeapTest, RuntimeHeapExhaustionIsLoggedAndGivesZero) {
  ConsoleCapture capture;
  // Larger than the heap's whole 0x20000000 bytes, so it fails whatever else is live.
  EXPECT_EQ(RuntimeHeapAlloc(0x30000000, 16), 0u);
  EXPECT_NE(capture.Text().find("] memory: runtime heap exhausted (30000000 bytes)\n"),
            std::string::npos);
}

}  // namespace
