// The main-heap report: only a manager named exactly "Main", at most four
// heaps, a zero heap address skipped, sizes in KB rounded down.
#include "gpu/video/guest_heap_report.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "runtime/memory/guest_bytes.h"
#include "runtime/memory/guest_memory.h"
#include "tests/support/guest_scratch.h"
#include "tests/support/log_capture.h"

namespace {

// The report's fixed addresses as offsets from here: the heap count at +12 (0x83337AC0), the heap
// addresses from +16 (0x83337AC4), the name at +480 (0x83337C94).
constexpr uint32_t kManager = 0x83337AB4;
void W32(uint32_t a, uint32_t v) { StoreBE32(GuestToHost(a), v); }

// A heap record: start, end, blocks, bytes in use, peak, lowest free.
uint32_t Heap(uint32_t start, uint32_t end, uint32_t blocks, uint32_t now, uint32_t peak, uint32_t lowest) {
  // 80 bytes just hold the last word the report reads, at offset 76.
  const uint32_t h = testkit::GuestScratch(80);
  W32(h + 40, start);
  W32(h + 44, end);
  W32(h + 64, blocks);
  W32(h + 68, now);
  W32(h + 72, peak);
  W32(h + 76, lowest);
  return h;
}

class GuestHeapReport : public ::testing::Test {
 protected:
  void SetUp() override {
    testkit::GuestScratch(16);  // reserves the guest space
    ASSERT_TRUE(CommitGuestMemory(kManager & ~0xFFFu, 0x1000));
    // Clears the count, the heap addresses and the name, so nothing an earlier test left is
    // reported. 492 bytes leave 12 for the name, its terminator included.
    std::memset(GuestToHost(kManager), 0, 492);
  }
  void Name(const char* name) { std::memcpy(GuestToHost(kManager + 480), name, std::strlen(name) + 1); }
};

TEST_F(GuestHeapReport, OnlyTheManagerNamedMainIsReported) {
  W32(kManager + 12, 1);
  // A valid heap is in place, so only the name can keep the line from being logged.
  W32(kManager + 16, Heap(0, 0x10000, 1, 0, 0, 0));
  for (const char* name : {"Mai", "Mainx", "", "main"}) {
    Name(name);
    testkit::LogCapture log;
    ReportGuestHeaps("every 30 s");
    EXPECT_EQ(log.Count("alloc: "), 0u) << name;
  }
}

TEST_F(GuestHeapReport, MainWithTwoHeapsAndAZeroPointer) {
  Name("Main");
  W32(kManager + 12, 3);
  // 0x5FFFF is 393215 bytes, one short of 384 KB, so it prints as 383; 0x3FF prints as 0.
  W32(kManager + 16, Heap(0x40000000, 0x40100000, 12, 0x5FFFF, 0x80000, 0x3FF));
  // The zero entry still uses up its index: the next heap prints as heap 2, not heap 1.
  W32(kManager + 20, 0);
  W32(kManager + 24, Heap(0x50000000, 0x50000C00, 1, 1023, 1024, 2047));
  testkit::LogCapture log;
  ReportGuestHeaps("every 30 s");
  const std::vector<std::string> lines = log.Messages();
  ASSERT_EQ(lines.size(), 1u) << log.Text();
  EXPECT_EQ(lines[0],
            "alloc: Main heap (every 30 s) | heap 0 of 1024 KB: 12 blocks, 383 KB now, 512 KB peak, 0 KB lowest free"
            " | heap 2 of 3 KB: 1 blocks, 0 KB now, 1 KB peak, 1 KB lowest free");
}

TEST_F(GuestHeapReport, AtMostFourHeaps) {
  Name("Main");
  W32(kManager + 12, 6);
  // Heap j spans 2 * (j + 1) KB and has j blocks, so heap 3 must read 8 KB and 3 blocks. Heaps 4
  // and 5 are valid too and are left out only by the limit.
  for (uint32_t j = 0; j < 6; ++j) W32(kManager + 16 + 4 * j, Heap(0, 0x800 * (j + 1), j, 0, 0, 0));
  testkit::LogCapture log;
  ReportGuestHeaps("test");
  const std::vector<std::string> lines = log.Messages();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find(" | heap 3 of 8 KB: 3 blocks"), std::string::npos) << lines[0];
  EXPECT_EQ(lines[0].find(" | heap 4 "), std::string::npos) << lines[0];
}

}  // namespace
