/*
 * Checks the block size, the bytes placed and the zero result, first with the test's own
 * allocators and then with the runtime heap. DirtyScratch leaves the size it was asked for in
 * g_last_size, which the test reads after each call.
 */
#include "mods/tdb/guest_string.h"

#include <gtest/gtest.h>

#include <cstring>

#include "runtime/memory/guest_memory.h"
#include "tests/support/guest_scratch.h"

namespace {

uint32_t g_last_size = 0;
uint32_t DirtyScratch(uint32_t size, uint32_t alignment) {
  g_last_size = size;
  EXPECT_EQ(alignment, 16u);
  return testkit::GuestScratch(size);  // zeroed, as the runtime heap's blocks are
}
uint32_t FullHeap(uint32_t, uint32_t) { return 0; }

TEST(MakeGuestString, PlacesTheTextWithItsNulAndAtLeastTheMinimum) {
  testkit::GuestScratch(16);
  struct Case {
    const char* text;
    // `size` is the larger of length + 1 and the minimum: "select\n" has 7 characters and needs 8,
    // while "0123456789" needs 11 in spite of its minimum of 4.
    uint32_t minimum, size;
  } cases[] = {{"select\n", 0, 8}, {"abc", 32, 32}, {"", 48, 48}, {"0123456789", 4, 11}};
  for (const Case& c : cases) {
    const uint32_t a = tdb::MakeGuestStringWith(&DirtyScratch, c.text, c.minimum);
    ASSERT_NE(a, 0u);
    EXPECT_EQ(g_last_size, c.size) << c.text;
    EXPECT_EQ(std::memcmp(GuestToHost(a), c.text, std::strlen(c.text) + 1), 0);
    // Starts at the NUL, so for "abc" bytes 3 to 31 must be zero.
    for (uint32_t i = static_cast<uint32_t>(std::strlen(c.text)); i < c.size; ++i)
      EXPECT_EQ(GuestToHost(a)[i], 0) << i;
  }
  EXPECT_EQ(tdb::MakeGuestStringWith(&FullHeap, "no room", 64), 0u);
}

TEST(MakeGuestString, UsesTheRuntimeHeapAligned) {
  testkit::GuestScratch(16);
  const uint32_t a = tdb::MakeGuestString("select 'KNRT' into \x82 from 'MTSH' where 'ITSH' = \x82\n");
  ASSERT_NE(a, 0u);
  EXPECT_EQ(a % 16, 0u);
  EXPECT_EQ(testkit::ReadGuestCString(a), "select 'KNRT' into \x82 from 'MTSH' where 'ITSH' = \x82\n");
  const uint32_t b = tdb::MakeGuestString("", 64);
  ASSERT_NE(b, 0u);
  for (uint32_t i = 0; i < 64; ++i) EXPECT_EQ(GuestToHost(b)[i], 0);
}

}  // namespace
