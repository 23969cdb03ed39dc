#include "runtime/memory/guest_address_space.h"

#include <gtest/gtest.h>

#include "runtime/memory/committed_pages.h"
#include "runtime/memory/guest_bytes.h"
#include "runtime/memory/guest_memory.h"
#include "runtime/startup_steps.h"
#include "runtime/test_support/console_capture.h"

namespace {

// Each test makes its own space; the process's own one is left to the heaps.
GuestSpace MakeSpace(ReservationMode mode, std::string* log_text = nullptr) {
  ConsoleCapture capture;
  GuestSpace space = ReserveGuestSpace(mode);
  if (log_text) *log_text = capture.Text();
  return space;
}

TEST(GuestSpace, PlainReservationHasNoSuffixAndNoAliasing) {
  std::string text;
  GuestSpace space = MakeSpace(ReservationMode::kPlainOnly, &text);
  ASSERT_NE(space.base, nullptr);
  EXPECT_FALSE(space.aliased);
  char expected[128];
  snprintf(expected, sizeof expected, "] guest memory reserved at host %p\n",
           static_cast<void*>(space.base));
  EXPECT_NE(text.find(expected), std::string::npos) << text;

  // The windows are ordinary pages: committed one by one, not shared.
  EXPECT_FALSE(GuestSpaceCommitted(space, 0xA0001000, 4));
  ASSERT_TRUE(CommitGuestSpace(space, 0xA0001000, 4));
  ASSERT_TRUE(CommitGuestSpace(space, 0xC0001000, 4));
  // The committed run holding an address ends with its last committed page.
  EXPECT_EQ(GuestSpaceCommittedEnd(space, 0xA0001010), 0xA0002000u);
  EXPECT_EQ(GuestSpaceCommittedEnd(space, 0xA0002000), 0u);
  EXPECT_EQ(GuestSpaceCommittedEnd(space, kGuestReservationSize), 0u);
  StoreBE32(space.base + 0xA0001000, 0x12345678);
  EXPECT_EQ(LoadBE32(space.base + 0xC0001000), 0u);
}

// Wine on this machine may or may not offer placeholders; the test checks
// whichever path the system takes and says which one it was.
TEST(GuestSpace, AliasedWindowsShareOneSectionWhenAvailable) {
  std::string text;
  GuestSpace space = MakeSpace(ReservationMode::kAliasedWindowsIfPossible, &text);
  ASSERT_NE(space.base, nullptr);
  if (!space.aliased) {
    EXPECT_EQ(text.find("(physical windows aliased)"), std::string::npos) << text;
    GTEST_SKIP() << "placeholders unavailable here: " << text;
  }
  EXPECT_NE(text.find(" (physical windows aliased)\n"), std::string::npos) << text;
  EXPECT_TRUE(GuestSpaceCommitted(space, 0xA0000000, 0x20000000));
  EXPECT_TRUE(GuestSpaceCommitted(space, 0xE0000000, 0x20000000));
  StoreBE32(space.base + 0xA0001000, 0xCAFEF00D);
  EXPECT_EQ(LoadBE32(space.base + 0xC0001000), 0xCAFEF00Du);
  EXPECT_EQ(LoadBE32(space.base + 0xE0001000), 0xCAFEF00Du);
  // Committing inside the windows answers at once; below them it is real.
  EXPECT_TRUE(CommitGuestSpace(space, 0xFFFFF000, 0x2000));
  EXPECT_FALSE(GuestSpaceCommitted(space, 0x100000000ull, 1));
  EXPECT_FALSE(GuestSpaceCommitted(space, 0x10000, 1));
  ASSERT_TRUE(CommitGuestSpace(space, 0x10000, 1));
  EXPECT_TRUE(GuestSpaceCommitted(space, 0x10000, 0x1000));
  // Decommitting a window page leaves the section alone.
  DecommitGuestSpace(space, 0xA0001000, 0x1000);
  EXPECT_EQ(LoadBE32(space.base + 0xE0001000), 0xCAFEF00Du);
}

// The commit rules of an aliased space, on a plain one marked as aliased:
// commits at and above 0xA0000000 answer true at once and decommits there
// leave the pages alone (the shared section is committed as a whole).
TEST(GuestSpace, AliasedSpacesCommitNothingInTheWindows) {
  GuestSpace space = MakeSpace(ReservationMode::kPlainOnly);
  ASSERT_NE(space.base, nullptr);
  GuestSpace as_aliased = space;
  as_aliased.aliased = true;
  EXPECT_TRUE(CommitGuestSpace(as_aliased, 0xFFFFF000, 0x2000));
  EXPECT_FALSE(GuestSpaceCommitted(space, 0xFFFFF000, 1));
  ASSERT_TRUE(CommitGuestSpace(space, 0xA0000000, 0x1000));
  DecommitGuestSpace(as_aliased, 0xA0000000, 0x1000);
  EXPECT_TRUE(GuestSpaceCommitted(space, 0xA0000000, 0x1000));
  ASSERT_TRUE(CommitGuestSpace(as_aliased, 0x9FFFF000, 1));  // below the windows: real
  EXPECT_TRUE(GuestSpaceCommitted(space, 0x9FFFF000, 0x1000));
}

struct CommitCase {
  uint32_t address;
  uint32_t size;
  uint64_t first_committed;
  uint64_t end_committed;  // exclusive
};

class CommitRounding : public ::testing::TestWithParam<CommitCase> {};

TEST_P(CommitRounding, CommitsWholePagesComputedIn64Bits) {
  const CommitCase c = GetParam();
  GuestSpace space = MakeSpace(ReservationMode::kPlainOnly);
  ASSERT_NE(space.base, nullptr);
  ASSERT_TRUE(CommitGuestSpace(space, c.address, c.size));
  EXPECT_TRUE(GuestSpaceCommitted(space, c.first_committed, c.end_committed - c.first_committed));
  EXPECT_FALSE(GuestSpaceCommitted(space, c.first_committed - 0x1000, 1));
  if (c.end_committed < kGuestReservationSize) {
    EXPECT_FALSE(GuestSpaceCommitted(space, c.end_committed, 1));
  }
  // Committing again succeeds.
  EXPECT_TRUE(CommitGuestSpace(space, c.address, c.size));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommitRounding,
    ::testing::Values(CommitCase{0x7FFFF000, 0, 0x7FFFF000, 0x80000000},          // size 0: one page
                      CommitCase{0x10FFF, 2, 0x10000, 0x12000},                    // straddles a page
                      CommitCase{0xFFFFF000, 0x2000, 0xFFFFF000, 0x100001000ull},  // past 4 GB
                      CommitCase{0x20000010, 0x10, 0x20000000, 0x20001000}));

TEST(GuestSpace, DecommitReleasesOnlyWholePagesInside) {
  GuestSpace space = MakeSpace(ReservationMode::kPlainOnly);
  ASSERT_TRUE(CommitGuestSpace(space, 0x40000000, 0x4000));
  DecommitGuestSpace(space, 0x40000800, 0x2000);  // whole page 0x40001000 only
  EXPECT_TRUE(GuestSpaceCommitted(space, 0x40000000, 0x1000));
  EXPECT_FALSE(GuestSpaceCommitted(space, 0x40001000, 1));
  EXPECT_TRUE(GuestSpaceCommitted(space, 0x40002000, 0x2000));
}

struct RangeCase {
  uint64_t address;
  uint64_t size;
  bool valid;
};

class GuestRanges : public ::testing::TestWithParam<RangeCase> {};

TEST_P(GuestRanges, LieInsideTheReservation) {
  const RangeCase c = GetParam();
  EXPECT_EQ(GuestRangeValid(c.address, c.size), c.valid);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GuestRanges,
    ::testing::Values(RangeCase{0, 0, true}, RangeCase{0x82000000, 0x100, true},
                      RangeCase{0xFFFFFFFC, 0x10004, true},  // ends exactly at the tail's end
                      RangeCase{0xFFFFFFFC, 0x10005, false},
                      RangeCase{kGuestReservationSize, 0, true},
                      RangeCase{kGuestReservationSize, 1, false},
                      RangeCase{0x10, ~0ull, false},  // would wrap in 64 bits
                      RangeCase{~0ull, 2, false}));

TEST(GuestMemory, ProcessReservationIsMadeOnceAndChecksCommitment) {
  ASSERT_TRUE(ReserveGuestMemory());
  uint8_t* base = GuestBase();
  ASSERT_NE(base, nullptr);
  ASSERT_TRUE(ReserveGuestMemory());
  EXPECT_EQ(GuestBase(), base);
  EXPECT_EQ(GuestToHost(0x1234), base + 0x1234);
  EXPECT_FALSE(GuestRangeCommitted(0x8F000000, 4));
  ASSERT_TRUE(CommitGuestMemory(0x8F000000, 4));
  EXPECT_TRUE(GuestRangeCommitted(0x8F000000, 0x1000));
  EXPECT_FALSE(GuestRangeCommitted(0x8F000FFC, 8));  // runs into the next page
  EXPECT_FALSE(GuestRangeCommitted(kGuestReservationSize, 0));
  DecommitGuestMemory(0x8F000000, 0x1000);
  EXPECT_FALSE(GuestRangeCommitted(0x8F000000, 4));
}

// The page map behind GuestRangeCommitted promises only what the system
// would answer: a decommit frees (and forgets) just the whole pages inside it.
TEST(GuestMemory, CommittedPageMarksFollowCommitsAndDecommits) {
  ASSERT_TRUE(ReserveGuestMemory());
  constexpr uint32_t a = 0x8E000000;
  EXPECT_FALSE(PagesMarkedCommitted(a, 1));
  ASSERT_TRUE(CommitGuestMemory(a + 0x10, 0x2000));  // touches pages 0, 1 and 2
  EXPECT_TRUE(PagesMarkedCommitted(a, 0x3000));
  EXPECT_FALSE(PagesMarkedCommitted(a, 0x3001));
  DecommitGuestMemory(a + 0x800, 0x1800);  // only page 1 lies wholly inside
  EXPECT_TRUE(PagesMarkedCommitted(a, 0x1000));
  EXPECT_FALSE(PagesMarkedCommitted(a + 0x1000, 1));
  EXPECT_TRUE(PagesMarkedCommitted(a + 0x2000, 0x1000));
  EXPECT_TRUE(GuestRangeCommitted(a + 0xFFC, 4));
  EXPECT_FALSE(GuestRangeCommitted(a + 0x1000, 4));
  EXPECT_TRUE(GuestRangeCommitted(a + 0x2000, 4));
  EXPECT_FALSE(PagesMarkedCommitted(kGuestReservationSize - 1, 2));
  DecommitGuestMemory(a, 0x3000);
  EXPECT_FALSE(GuestRangeCommitted(a, 1));
  EXPECT_FALSE(GuestRangeCommitted(a + 0x2000, 1));
}

}  // namespace
