// Guest texts read up to their NUL, never past committed memory.
#include "mods/hooks/guest_text.h"

#include <gtest/gtest.h>

#include <cstring>

#include "runtime/memory/guest_memory.h"
#include "tests/support/guest_scratch.h"

namespace {

TEST(GuestText, ReadsUpToTheNulWithinTheLimitAndTheCommittedPages) {
  testkit::GuestScratch(16);  // the guest space is reserved
  // One committed page with nothing committed after it.
  constexpr uint32_t kPage = 0x6F3F0000;
  ASSERT_FALSE(GuestRangeCommitted(kPage, 0x2000));
  ASSERT_TRUE(CommitGuestMemory(kPage, 0x1000));
  char* page = reinterpret_cast<char*>(GuestToHost(kPage));
  std::memcpy(page + 0x1000 - 5, "abcd", 5);
  std::string text;
  EXPECT_TRUE(mods::ReadGuestText(kPage + 0x1000 - 5, 512, text));
  EXPECT_EQ(text, "abcd");
  std::memcpy(page + 0x1000 - 5, "abcde", 5);  // runs into the uncommitted page
  EXPECT_FALSE(mods::ReadGuestText(kPage + 0x1000 - 5, 512, text));
  EXPECT_EQ(text, "");
  std::memset(page, 'x', 0x1000);
  page[600] = 0;
  EXPECT_FALSE(mods::ReadGuestText(kPage, 512, text)) << "no NUL within the limit";
  EXPECT_TRUE(mods::ReadGuestText(kPage, 601, text));
  EXPECT_EQ(text.size(), 600u);
  size_t length = 0;
  EXPECT_EQ(mods::FindGuestText(kPage + 100, 512, length), page + 100);
  EXPECT_EQ(length, 500u);
  EXPECT_EQ(mods::FindGuestText(kPage + 0x1000, 512, length), nullptr);
  EXPECT_EQ(mods::FindGuestText(0, 512, length), nullptr);
  DecommitGuestMemory(kPage, 0x1000);
}

}  // namespace
