// The memory imports as the game calls them: arguments in registers, records
// big-endian in guest memory, console status codes in r3.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "runtime/memory/guest_bytes.h"
#include "runtime/memory/guest_heaps.h"
#include "runtime/memory/guest_memory.h"
#include "runtime/memory/physical_memory.h"
#include "runtime/startup_steps.h"
#include "runtime/test_support/console_capture.h"
#include "runtime/test_support/import_call.h"

namespace {

constexpr uint32_t kUncommitted = 0x8F100000;  // inside the reservation, never committed

// Each test gets a fresh 0x400-byte scratch block in guest memory. Its first two words are the
// in/out base and size, and tests place larger records in the same block.
class MemoryImports : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(ReserveGuestMemory()); }
  void SetUp() override {
    scratch_ = RuntimeHeapAlloc(0x400, 16);
    ASSERT_NE(scratch_, 0u);
  }
  void TearDown() override { RuntimeHeapFree(scratch_); }

  uint32_t Word(uint32_t a) { return LoadBE32(GuestBase() + a); }
  void SetWord(uint32_t a, uint32_t v) { StoreBE32(GuestBase() + a, v); }
  uint32_t BasePtr() { return scratch_; }
  uint32_t SizePtr() { return scratch_ + 4; }

  // NtAllocateVirtualMemory with in/out words at BasePtr/SizePtr.
  uint32_t Allocate(uint32_t base, uint32_t size, uint32_t type) {
    // Both words are in/out: the call's status is returned, while the base and size it chose stay
    // in scratch memory for the test to read.
    SetWord(BasePtr(), base);
    SetWord(SizePtr(), size);
    return static_cast<uint32_t>(
        CallImport("NtAllocateVirtualMemory", {BasePtr(), SizePtr(), type})->r3);
  }
  uint32_t Release(uint32_t base) {
    // Sets only the base; the size word keeps its earlier value until the import overwrites it.
    SetWord(BasePtr(), base);
    return static_cast<uint32_t>(
        CallImport("NtFreeVirtualMemory", {BasePtr(), SizePtr(), 0x8000})->r3);
  }

  uint32_t scratch_ = 0;
};

TEST_F(MemoryImports, VirtualAllocationOfOneByteGivesAnAligned64KBlockAndSize4096) {
  ASSERT_EQ(Allocate(0, 1, 0x3000), 0u);
  const uint32_t a = Word(BasePtr());
  EXPECT_EQ(a % 0x10000, 0u);
  EXPECT_GE(a, 0x40000000u);
  EXPECT_LT(a, 0x7F000000u);
  // The reported size is rounded to 4 KB pages, although the block behind it takes a full 64 KB
  // granule.
  EXPECT_EQ(Word(SizePtr()), 4096u);
  EXPECT_TRUE(GuestRangeCommitted(a, 0x10000));

  // Overwrites the size word so that the 0x10000 checked below can only come from the free.
  SetWord(SizePtr(), 0xFFFFFFFF);
  EXPECT_EQ(Release(a), 0u);
  EXPECT_EQ(Word(SizePtr()), 0x10000u);
  EXPECT_FALSE(GuestRangeCommitted(a, 1));
  EXPECT_EQ(Release(a), 0xC000000Du);  // freed already
}

TEST_F(MemoryImports, TopDownTakesTheHighestFreeBlockBelowTheGpuPage) {
  const auto free_ranges = VirtualHeap().FreeRanges();
  ASSERT_FALSE(free_ranges.empty());
  // Ranges are in ascending order, so the last one ends at the highest free address; a top-down
  // block that fits there must end exactly at it.
  const uint32_t highest_end = free_ranges.back().first + free_ranges.back().second;
  ASSERT_EQ(Allocate(0, 0x20000, 0x100000 | 0x2000), 0u);
  EXPECT_EQ(Word(BasePtr()), highest_end - 0x20000);
  EXPECT_LE(highest_end, 0x7F000000u);
  EXPECT_EQ(Release(Word(BasePtr())), 0u);
}

TEST_F(MemoryImports, AGivenBaseIsCarvedThereAndLaterCallsCommitInsideTheBlock) {
  // Find a free 128 KB stretch to ask for.
  ASSERT_EQ(Allocate(0, 0x20000, 0x2000), 0u);
  // Allocating and releasing reveals an address whose next 128 KB are free, without assuming what
  // else the heap holds.
  const uint32_t block = Word(BasePtr());
  ASSERT_EQ(Release(block), 0u);

  // Unlike the next call, this finds no live block at the address and carves one. The request ends
  // at block + 0x12445, so a single 64 KB granule from block + 0x10000 covers it.
  ASSERT_EQ(Allocate(block + 0x12345, 0x100, 0x2000), 0u);
  EXPECT_EQ(Word(BasePtr()), block + 0x10000);  // rounded down to 64 KB
  EXPECT_EQ(Word(SizePtr()), 0x1000u);
  ASSERT_EQ(Allocate(block + 0x12345, 0x100, 0x1000), 0u);  // inside it now
  EXPECT_EQ(Word(BasePtr()), block + 0x12000);  // rounded down to 4 KB

  // The query describes the live block, and a free address as free.
  auto query = [&](uint32_t address) {
    // Fills the seven-word record with a pattern, so a word the query fails to write shows up in
    // the comparison.
    std::memset(GuestBase() + scratch_ + 0x100, 0xEE, 28);
    EXPECT_EQ(CallImport("NtQueryVirtualMemory", {address, scratch_ + 0x100})->r3, 0u);
    std::vector<uint32_t> words;
    for (int i = 0; i < 7; ++i) words.push_back(Word(scratch_ + 0x100 + 4 * i));
    return words;
  };
  // Asked about the block's last byte, the query answers with the block's start and its full
  // 0x10000 bytes, not with the page that was asked about.
  EXPECT_EQ(query(block + 0x1FFFF),
            (std::vector<uint32_t>{block + 0x10000, block + 0x10000, 4, 0x10000, 0x1000, 4,
                                   0x20000}));
  // The address below the block is free: it is rounded down to 64 KB, and the second word, the
  // block start for a live block, is 0.
  EXPECT_EQ(query(block + 0x1234),
            (std::vector<uint32_t>{block, 0, 0, 0x10000, 0x10000, 1, 0}));

  // A base that overlaps a live block but is not in it can't be carved.
  EXPECT_EQ(Allocate(block, 0x20000, 0x2000), 0xC0000017u);
  EXPECT_EQ(Release(block + 0x10000), 0u);
}

// A base that is not 64 KB aligned still gets a block that holds the whole
// range it asked for, up to base + size.
TEST_F(MemoryImports, AnUnalignedBaseGetsABlockThatHoldsTheWholeRange) {
  ASSERT_EQ(Allocate(0, 0x40000, 0x2000), 0u);
  const uint32_t block = Word(BasePtr());
  ASSERT_EQ(Release(block), 0u);

  // The request ends at block + 0x28000. Measured from the rounded-down base block + 0x10000 that
  // is 0x18000 bytes, which rounds up to 0x20000; rounding the size alone would give 0x10000 and
  // leave the last 0x8000 bytes outside.
  ASSERT_EQ(Allocate(block + 0x18000, 0x10000, 0x3000), 0u);
  EXPECT_EQ(Word(BasePtr()), block + 0x10000);
  EXPECT_TRUE(GuestRangeCommitted(block + 0x18000, 0x10000));
  GuestHeap::Block carved;
  ASSERT_TRUE(VirtualHeap().FindBlock(block + 0x10000, &carved));
  EXPECT_EQ(carved.start, block + 0x10000);
  EXPECT_EQ(carved.size, 0x20000u);
  EXPECT_EQ(Release(block + 0x10000), 0u);
}

TEST_F(MemoryImports, OtherFreeTypesDoNothing) {
  ASSERT_EQ(Allocate(0, 0x10000, 0x2000), 0u);
  const uint32_t a = Word(BasePtr());
  // Type 0x4000 reports success yet leaves the block live and committed, so the next call can
  // still release it through the same base word.
  EXPECT_EQ(CallImport("NtFreeVirtualMemory", {BasePtr(), SizePtr(), 0x4000})->r3, 0u);
  EXPECT_TRUE(GuestRangeCommitted(a, 0x10000));
  EXPECT_EQ(CallImport("NtFreeVirtualMemory", {BasePtr(), 0, 0x8000})->r3, 0u);  // no size out
  EXPECT_FALSE(GuestRangeCommitted(a, 1));
}

TEST_F(MemoryImports, LargeAndFailedVirtualAllocationsAreLogged) {
  ConsoleCapture capture;
  ASSERT_EQ(Allocate(0, 0x100000, 0x2000), 0u);
  const uint32_t a = Word(BasePtr());
  char line[128];
  // The address is picked at run time, so the expected line is formatted from the result.
  snprintf(line, sizeof line,
           "] NtAllocateVirtualMemory(base 00000000, size 00100000, type 00002000) -> %08X (lr "
           "82001234)\n",
           a);
  EXPECT_NE(capture.Text().find(line), std::string::npos) << capture.Text();
  EXPECT_EQ(Release(a), 0u);

  // The virtual heap spans only 0x3F000000 bytes, so this request can't fit however empty it is.
  EXPECT_EQ(Allocate(0, 0x7F000000, 0x2000), 0xC0000017u);
  EXPECT_NE(capture.Text().find(
                "] NtAllocateVirtualMemory(base 00000000, size 7F000000, type 00002000) failed\n"),
            std::string::npos);
}

// One import call with a single bad pointer, and the status expected in r3.
struct BadPointerCase {
  const char* import;
  int pointer_register;  // 3 or 4 (or 5): which argument is the bad pointer
  uint32_t bad_pointer;
  uint32_t status;
};

class BadGuestPointers : public MemoryImports,
                         public ::testing::WithParamInterface<BadPointerCase> {};

TEST_P(BadGuestPointers, AnswerTheConsoleErrorInsteadOfCrashing) {
  const BadPointerCase c = GetParam();
  SetWord(BasePtr(), 0);
  SetWord(SizePtr(), 0x1000);
  // Defaults that suit the allocate and free imports; the next two lines adapt them for imports
  // with a different argument layout, so that the pointer under test is the only bad one.
  uint64_t args[3] = {BasePtr(), SizePtr(), 0x8000};
  if (std::string(c.import) == "NtQueryVirtualMemory") args[0] = 0x40000000;
  if (std::string(c.import) == "XamAlloc") args[0] = 0, args[1] = 0x10;
  // Arguments start at r3, so register 5 is args[2]. This comes last so that the defaults can't
  // overwrite the bad pointer.
  args[c.pointer_register - 3] = c.bad_pointer;
  auto ctx = CallImport(c.import, {args[0], args[1], args[2]});
  EXPECT_EQ(static_cast<uint32_t>(ctx->r3), c.status);
}

// 0xFFFFFFFE is bad in another way than the uncommitted address: a four-byte word there would run
// two bytes past the 4 GB guest space. XamAlloc answers with its own error code, not the
// 0xC0000005 of the others.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadGuestPointers,
    ::testing::Values(BadPointerCase{"NtAllocateVirtualMemory", 3, kUncommitted, 0xC0000005},
                      BadPointerCase{"NtAllocateVirtualMemory", 4, 0xFFFFFFFE, 0xC0000005},
                      BadPointerCase{"NtFreeVirtualMemory", 3, kUncommitted, 0xC0000005},
                      BadPointerCase{"NtFreeVirtualMemory", 4, kUncommitted, 0xC0000005},
                      BadPointerCase{"NtQueryVirtualMemory", 4, kUncommitted, 0xC0000005},
                      BadPointerCase{"MmQueryStatistics", 3, kUncommitted, 0xC0000005},
                      BadPointerCase{"XamAlloc", 5, kUncommitted, 0x80070057}));

TEST_F(MemoryImports, PhysicalBlocksAreSeenThroughTheirWindowAndMappedBack) {
  // Every test frees what it takes, so the physical heap starts empty here.
  ASSERT_EQ(PhysicalHeap().FreeRanges(),
            (std::vector<std::pair<uint32_t, uint32_t>>{{0x10000, 0x20000000 - 0x10000}}));
  const uint32_t small = static_cast<uint32_t>(
      CallImport("MmAllocatePhysicalMemoryEx", {0, 0x2000, 0x4, 0, 0xFFFFFFFF, 0})->r3);
  // Addresses in the 0xE0000000 window lie 4 KB below their physical counterpart: 0xE0010234 is
  // physical 0x11234. The block therefore takes one page more than asked, 0x3000 bytes for a
  // 0x2000-byte request.
  EXPECT_EQ(small, 0xE0010000u);
  EXPECT_EQ(PhysicalToGuest(0x11234), 0xE0010234u);
  EXPECT_EQ(PhysicalToGuest(0x20011234), 0xE0010234u);  // only the low 29 bits count
  EXPECT_EQ(PhysicalToGuest(0x10000), 0u);              // the extra page in front
  EXPECT_EQ(CallImport("MmGetPhysicalAddress", {0xE0010234})->r3, 0x11234u);
  EXPECT_TRUE(GuestRangeCommitted(0xE0010000, 0x3000));
  EXPECT_TRUE(GuestRangeCommitted(0x10000, 0x3000));  // the heap's own offsets

  const uint32_t big = static_cast<uint32_t>(
      CallImport("MmAllocatePhysicalMemoryEx", {0, 0x100, 0x20000004, 0, 0xFFFFFFFF, 0})->r3);
  // The small block occupies offsets 0x10000 to 0x13000, so the next 64 KB boundary is 0x20000.
  // This window has no 4 KB shift, and the 0x100 bytes grow to a full 64 KB page, which is why
  // 0x2FFFC still maps.
  EXPECT_EQ(big, 0xA0020000u);
  EXPECT_EQ(CallImport("MmGetPhysicalAddress", {big})->r3, 0x20000u);
  EXPECT_EQ(PhysicalToGuest(0x2FFFC), 0xA002FFFCu);

  const uint32_t huge = static_cast<uint32_t>(
      CallImport("MmAllocatePhysicalMemoryEx", {0, 0x100, 0x80000004, 0, 0xFFFFFFFF, 0})->r3);
  EXPECT_EQ(huge, 0xC1000000u);  // 16 MB pages, 16 MB aligned
  EXPECT_EQ(PhysicalToGuest(0x1FFF000), 0xC1FFF000u);

  const uint32_t aligned = static_cast<uint32_t>(
      CallImport("MmAllocatePhysicalMemoryEx", {0, 0x1000, 0x4, 0, 0xFFFFFFFF, 0x100000})->r3);
  EXPECT_EQ(aligned % 0x100000, 0u);

  // Frees leave r3 alone, clear the page table and decommit the pages.
  for (uint32_t g : {small, big, huge, aligned}) {
    auto ctx = CallImport("MmFreePhysicalMemory", {0x5A5A, g});
    // The free must not write r3, so the arbitrary value passed in has to come back unchanged.
    EXPECT_EQ(ctx->r3, 0x5A5Au);
    // Aliased windows share one section that stays committed after a free, so decommitting shows
    // there only when they are not aliased.
    if (!PhysicalWindowsAliased()) {
      EXPECT_FALSE(GuestRangeCommitted(g, 1));
    }
  }
  EXPECT_EQ(PhysicalToGuest(0x11234), 0u);
  EXPECT_EQ(PhysicalToGuest(0x20000), 0u);
  EXPECT_FALSE(GuestRangeCommitted(0x10000, 1));
  // One merged range again proves that all four blocks, including their rounding and extra pages,
  // were returned.
  EXPECT_EQ(PhysicalHeap().FreeRanges(),
            (std::vector<std::pair<uint32_t, uint32_t>>{{0x10000, 0x20000000 - 0x10000}}));
}

TEST_F(MemoryImports, PhysicalFreesOfAddressesBelowTheWindowsAreIgnored) {
  // This protect value selects the window without the 4 KB shift, so the low 29 bits of g are both
  // its heap offset and its physical address.
  const uint32_t g = PhysicalHeapAlloc(0x1000, 0, 0x20000000);
  ASSERT_NE(g, 0u);
  CallImport("MmFreePhysicalMemory", {0, g & 0x1FFFFFFF});  // the heap offset, not the window
  CallImport("MmFreePhysicalMemory", {0, 0x82000000 | (g & 0x1FFFFFFF)});
  // Both addresses above lie below 0xA0000000, where the lowest window starts, so the block must
  // still be mapped.
  EXPECT_EQ(PhysicalToGuest(g & 0x1FFFFFFF), g);
  CallImport("MmFreePhysicalMemory", {0, g});
  EXPECT_EQ(PhysicalToGuest(g & 0x1FFFFFFF), 0u);
}

TEST_F(MemoryImports, FailedAndLargePhysicalAllocationsAreLogged) {
  ConsoleCapture capture;
  // More than the 512 MB the physical heap covers, so it fails even when the heap is empty.
  EXPECT_EQ(CallImport("MmAllocatePhysicalMemoryEx", {0, 0x30000000, 4, 0, 0, 0})->r3, 0u);
  EXPECT_NE(capture.Text().find("] MmAllocatePhysicalMemoryEx(size 30000000, protect 00000004) "
                                "failed\n"),
            std::string::npos);
  const uint32_t g = static_cast<uint32_t>(
      CallImport("MmAllocatePhysicalMemoryEx", {0, 0x100000, 0x20000004, 0, 0, 0})->r3);
  ASSERT_NE(g, 0u);
  char line[128];
  snprintf(line, sizeof line,
           "] MmAllocatePhysicalMemoryEx(size 100000, protect 20000004) -> %08X (lr 82001234)\n", g);
  EXPECT_NE(capture.Text().find(line), std::string::npos);
  FreePhysicalMemory(g);
}

// A block freed on one thread and taken at once by another stays committed
// for its new owner: the old owner's free is over before the block can be
// handed out again.
TEST_F(MemoryImports, PhysicalBlocksTakenWhileAnotherThreadFreesStayUsable) {
  // Threads only count failures here; the expectation runs after they have been joined.
  std::atomic<uint32_t> failures{0};
  auto churn = [&] {
    for (int i = 0; i < 1500; ++i) {
      const uint32_t g = PhysicalHeapAlloc(0x2000, 0, 0);
      // A full heap is not what this test is about, so a failed allocation is skipped and not
      // counted.
      if (g == 0) continue;
      // The two-page request also owns the extra page, so all three are checked, and the store
      // touches the third. If an earlier owner's decommit came late, the check or the store would
      // hit a missing page.
      if (!GuestRangeCommitted(g, 0x3000)) failures.fetch_add(1);
      else StoreBE32(GuestBase() + g + 0x2000, i);
      FreePhysicalMemory(g);
    }
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) threads.emplace_back(churn);
  for (auto& th : threads) th.join();
  EXPECT_EQ(failures.load(), 0u);
}

struct PhysicalAddressCase {
  uint32_t guest;
  uint32_t physical;
};
class PhysicalAddresses : public ::testing::TestWithParam<PhysicalAddressCase> {};
TEST_P(PhysicalAddresses, FollowTheWindowRule) {
  EXPECT_EQ(PhysicalAddressOf(GetParam().guest), GetParam().physical);
}
// The last case shows that the 4 KB shift is added after masking and does not wrap: 0xFFFFF000
// keeps 0x1FFFF000, and adding 0x1000 gives 0x20000000.
INSTANTIATE_TEST_SUITE_P(Cases, PhysicalAddresses,
                         ::testing::Values(PhysicalAddressCase{0xE0010234, 0x11234},
                                           PhysicalAddressCase{0xA0020000, 0x20000},
                                           PhysicalAddressCase{0xC1000010, 0x1000010},
                                           PhysicalAddressCase{0x00012345, 0x12345},
                                           PhysicalAddressCase{0xFFFFF000, 0x20000000}));

TEST_F(MemoryImports, StatisticsNeedTheRecordLengthAndTouchOnlyTheRecord) {
  const uint32_t rec = scratch_;
  std::memset(GuestBase() + rec, 0xFF, 0x200);
  // A length of 100 is shorter than the 104-byte record, so the call must fail and leave the 0xFF
  // fill in place.
  SetWord(rec, 100);
  EXPECT_EQ(CallImport("MmQueryStatistics", {rec})->r3, 0xC000000Du);
  EXPECT_EQ(Word(rec), 100u);
  EXPECT_EQ(Word(rec + 4), 0xFFFFFFFFu);

  SetWord(rec, 0x200);  // longer than the record: only its 104 bytes are written
  EXPECT_EQ(CallImport("MmQueryStatistics", {rec})->r3, 0u);
  // The first word is the caller's own length, which is kept and not replaced by 104.
  const uint32_t expected[] = {0x200,  131072, 256, 98304, 0x2FFF0000,
                               65536, 4096,   16,  256,   16};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(Word(rec + 4 * i), expected[i]) << i;
  // The ten words above cover bytes 0 to 39; the other sixteen words of the record must be zeroed,
  // and the word at 104 must keep its fill.
  for (uint32_t off = 40; off < 104; off += 4) EXPECT_EQ(Word(rec + off), 0u) << off;
  EXPECT_EQ(Word(rec + 104), 0xFFFFFFFFu);

  EXPECT_EQ(CallImport("MmQueryAddressProtect", {0x12345678})->r3, 4u);
}

TEST_F(MemoryImports, PoolAndXamAllocationsAreZeroedRuntimeHeapBlocks) {
  for (const char* name : {"ExAllocatePool", "ExAllocatePoolWithTag"}) {
    const uint32_t a = static_cast<uint32_t>(CallImport(name, {17, 0x54534554})->r3);
    ASSERT_NE(a, 0u) << name;
    EXPECT_EQ(a % 16, 0u);
    GuestHeap::Block block;
    ASSERT_TRUE(RuntimeHeap().FindBlock(a, &block));
    // 17 bytes round up to two 16-byte granules.
    EXPECT_EQ(block.size, 32u);
    // Dirties the block before freeing it, so that a later allocation that reuses the hole has to
    // clear it to pass the zero check below.
    std::memset(GuestBase() + a, 0xAA, 17);
    CallImport("ExFreePool", {a});
    // FindBlock accepts a null result pointer when only the answer matters.
    EXPECT_FALSE(RuntimeHeap().FindBlock(a, nullptr));
  }
  const uint32_t t = static_cast<uint32_t>(CallImport("ExAllocatePoolTypeWithTag", {17, 1, 2})->r3);
  for (int i = 0; i < 17; ++i) EXPECT_EQ(GuestBase()[t + i], 0) << i;
  CallImport("ExFreePool", {t});

  // A nonzero marker, so the address read back must have been stored by XamAlloc.
  SetWord(BasePtr(), 0xDEADBEEF);
  EXPECT_EQ(CallImport("XamAlloc", {0, 64, BasePtr()})->r3, 0u);
  const uint32_t x = Word(BasePtr());
  EXPECT_TRUE(RuntimeHeap().FindBlock(x, nullptr));
  EXPECT_EQ(CallImport("XamFree", {x})->r3, 0u);
  EXPECT_EQ(CallImport("XamFree", {0})->r3, 0u);

  ConsoleCapture capture;
  EXPECT_EQ(CallImport("XamAlloc", {0, 0x30000000, BasePtr()})->r3, 0x8007000Eu);
  // The word still held the earlier block's address, so 0 shows that a failed XamAlloc clears its
  // result.
  EXPECT_EQ(Word(BasePtr()), 0u);
  EXPECT_EQ(CallImport("ExAllocatePool", {0x30000000})->r3, 0u);
  EXPECT_NE(capture.Text().find("] memory: runtime heap exhausted (30000000 bytes)\n"),
            std::string::npos);
}

}  // namespace
