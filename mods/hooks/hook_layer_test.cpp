// The hook layer: answers, quoting guest texts and tags, rate limits,
// switches and context copies.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <thread>
#include <vector>

#include "mods/hooks/context_copy.h"
#include "mods/hooks/guest_log_text.h"
#include "mods/hooks/guest_peek.h"
#include "mods/hooks/hook_registers.h"
#include "mods/hooks/mod_switches.h"
#include "mods/hooks/rate_limit.h"
#include "runtime/memory/guest_memory.h"
#include "tests/support/guest_scratch.h"

namespace {

// The upper halves of the registers hold junk that the readers must drop. The answer -13 is
// 0xFFFFFFF3 as a 32-bit word and must fill the upper half of r3 with ones, while 7 leaves it
// zero.
TEST(HookRegisters, ArgumentsAreLowWordsAndNegativeAnswersAreSignExtended) {
  PPCContext ctx{};
  ctx.r3 = 0xFFFFFFFF12345678ull;
  ctx.r10 = 0x1'00000009ull;
  ctx.lr = 0xABCD0000'82001234ull;
  EXPECT_EQ(mods::HookArg(ctx, 3), 0x12345678u);
  EXPECT_EQ(mods::HookArg(ctx, 10), 9u);
  EXPECT_EQ(mods::HookLr(ctx), 0x82001234u);
  mods::SetHookAnswer(ctx, -13);
  EXPECT_EQ(ctx.r3, 0xFFFFFFFFFFFFFFF3ull);
  EXPECT_EQ(static_cast<int32_t>(ctx.r3), -13);
  mods::SetHookAnswer(ctx, 7);
  EXPECT_EQ(ctx.r3, 7u);
}

TEST(GuestLogText, QuotesAtMost200BytesAndNullBelow0x10000) {
  // 300 characters pass the limit, so exactly the first 200 come back, without any mark that the
  // text was cut.
  const uint32_t long_text = testkit::GuestCString(std::string(300, 'x'));
  EXPECT_EQ(mods::GuestLogText(long_text), std::string(200, 'x'));
  EXPECT_EQ(mods::GuestLogText(testkit::GuestCString("tdb")), "tdb");
  EXPECT_EQ(mods::GuestLogText(testkit::GuestCString("")), "");
  // Addresses below 0x10000 are answered before any memory is looked at, and 0xFFFF is the last of
  // them.
  EXPECT_EQ(mods::GuestLogText(0x8000), "(null)");
  EXPECT_EQ(mods::GuestLogText(0xFFFF), "(null)");
  EXPECT_EQ(mods::GuestLogText(0), "(null)");
}

TEST(GuestLogText, StopsAtMemoryThatIsNotCommitted) {
  testkit::GuestScratch(16);  // the guest address space exists
  const uint32_t page = 0x7E800000;  // nothing else uses this range
  ASSERT_TRUE(CommitGuestMemory(page, 0x1000));
  std::memset(GuestToHost(page), 'A', 0x1000);  // no NUL before the page end
  // The first stretch is the 16 bytes up to the page end. The next one starts on the uncommitted
  // page, so the loop stops there and keeps what it has.
  EXPECT_EQ(mods::GuestLogText(page + 0x1000 - 16), std::string(16, 'A'));
  EXPECT_EQ(mods::GuestLogText(page + 0x1000), "");
  EXPECT_EQ(mods::GuestLogText(0x7E900000), "");
  // Two bytes are committed and two are not; the word must read as 0, not as a half-filled value.
  EXPECT_EQ(mods::PeekGuestWord(page + 0x1000 - 2), 0u);  // straddles the end
  EXPECT_EQ(mods::PeekGuestWord(page), 0x41414141u);
  // Four bytes from here would run past the end of the 32-bit address space, which must also read
  // as 0.
  EXPECT_EQ(mods::PeekGuestWord(0xFFFFFFFE), 0u);
}

// In 0x7F201F7E the bytes from the lowest up are 7E, 1F, 20 and 7F: the first and third are
// printable ('~' and a space), while 1F and 7F lie just outside the range and become dots.
TEST(TagText, PrintsLowestByteFirstAndDotsOutsidePrintable) {
  struct Case {
    uint32_t tag;
    const char* text;
  } cases[] = {{0x4D414554, "TEAM"}, {0x4741454C, "LEAG"}, {0x30424455, "UDB0"},
               {0x4D410054, "T.AM"}, {0x7F201F7E, "~. ."}, {0, "...."}};
  for (const Case& c : cases) EXPECT_EQ(mods::TagText(c.tag), c.text) << std::hex << c.tag;
}

TEST(RateLimitedCounter, CountsEveryTimeAndAllowsOnlyBelowTheLimit) {
  for (uint64_t limit : {10u, 20u, 40u}) {
    mods::RateLimitedCounter counter;
    int allowed = 0;
    // Allow's result adds 1 or 0, so the sum is the number of messages let through.
    for (int i = 0; i < 50; ++i) allowed += counter.Allow(limit);
    EXPECT_EQ(allowed, static_cast<int>(limit));
    EXPECT_EQ(counter.count(), 50u);
  }
  // fetch_add gives every call a different earlier count, so of the 8000 calls exactly those that
  // see 0 to 39 are allowed, however the threads interleave.
  mods::RateLimitedCounter shared;
  std::atomic<int> allowed{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 1000; ++i) allowed += shared.Allow(40);
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(allowed.load(), 40);
  EXPECT_EQ(shared.count(), 8000u);
}

TEST(ModSwitches, ASetVariableIsOnEvenWhenEmpty) {
  SetEnvironmentVariableA("GV_MODS_TEST_SWITCH", "");
  ASSERT_TRUE(mods::EnvironmentValue("GV_MODS_TEST_SWITCH").has_value());
  EXPECT_EQ(*mods::EnvironmentValue("GV_MODS_TEST_SWITCH"), "");
  // 600 characters don't fit the 256-byte buffer that EnvironmentValue starts with, so this
  // exercises its second pass, with a buffer of 601.
  SetEnvironmentVariableA("GV_MODS_TEST_SWITCH", std::string(600, 'v').c_str());
  EXPECT_EQ(*mods::EnvironmentValue("GV_MODS_TEST_SWITCH"), std::string(600, 'v'));
  SetEnvironmentVariableA("GV_MODS_TEST_SWITCH", nullptr);
  EXPECT_FALSE(mods::EnvironmentValue("GV_MODS_TEST_SWITCH").has_value());
}

// An earlier ModSwitchOn in the same process would have fixed the table before these variables
// were set, so this test depends on making the first call.
TEST(ModSwitches, SwitchesAreReadOnceAndTheTestTeamEveryTime) {
  SetEnvironmentVariableA("VOSK_NOADDONS", nullptr);
  SetEnvironmentVariableA("VOSK_WATCHTAGS", "");
  const bool no_addons = mods::ModSwitchOn(mods::ModSwitch::kNoAddons);
  const bool watch = mods::ModSwitchOn(mods::ModSwitch::kWatchTags);
  EXPECT_FALSE(no_addons);
  EXPECT_TRUE(watch);
  // Both variables are now reversed, yet the switches must keep their first answers.
  SetEnvironmentVariableA("VOSK_NOADDONS", "1");
  SetEnvironmentVariableA("VOSK_WATCHTAGS", nullptr);
  EXPECT_EQ(mods::ModSwitchOn(mods::ModSwitch::kNoAddons), no_addons);
  EXPECT_EQ(mods::ModSwitchOn(mods::ModSwitch::kWatchTags), watch);
  EXPECT_STREQ(mods::ModSwitchName(mods::ModSwitch::kTdbLog), "VOSK_TDBLOG");

  // The test team has no stored copy, so each change, and the removal at the end, must show at
  // once.
  SetEnvironmentVariableA("VOSK_TESTTEAM", "12");
  EXPECT_EQ(mods::TestTeamSetting().value_or("?"), "12");
  SetEnvironmentVariableA("VOSK_TESTTEAM", "40");
  EXPECT_EQ(mods::TestTeamSetting().value_or("?"), "40");
  SetEnvironmentVariableA("VOSK_TESTTEAM", nullptr);
  EXPECT_FALSE(mods::TestTeamSetting().has_value());
}

// 0x7000100C rounds down to 0x70001000, and 576 (0x240) below that is 0x70000DC0. The other
// registers must carry over, and the caller's r1 must stay as it was.
TEST(ContextCopy, StackPointerLiesTheReserveBelowTheAlignedFrame) {
  alignas(64) PPCContext caller{};
  caller.r1 = 0x7000100C;
  caller.r31 = 0x31;
  caller.lr = 0x82001000;
  alignas(64) PPCContext copy;
  mods::CopyContextBelow(caller, 576, copy);
  EXPECT_EQ(copy.r1, 0x70001000u - 576u);
  EXPECT_EQ(copy.r31, 0x31u);
  EXPECT_EQ(copy.lr, caller.lr);
  EXPECT_EQ(caller.r1, 0x7000100Cu);
}

}  // namespace
