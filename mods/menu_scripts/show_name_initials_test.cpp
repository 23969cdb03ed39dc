// The keyboard's close callback for the Custom Initial: recorded fakes of
// the keyboard's and the owner's function tables and of the game's setter
// of the Show Name item.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/memory/guest_bytes.h"
#include "runtime/memory/guest_memory.h"
#include "tests/standin_game/standin_layout.h"
#include "tests/support/hook_slots.h"

namespace {

// The slot through which Call reaches the hook; the game's own body behind it is number 3, the one
// that Runs(3) counts.
constexpr size_t kCallbackSlot = 310;
// Made-up guest addresses for the functions that the hook finds through the objects' tables. The
// setter below needs its real address, because the hook calls it by number.
constexpr uint32_t kKeyboardDone = 0x82400000, kKeyboardText = 0x82400010, kOwnerClosed = 0x82400020;
constexpr uint32_t kSetter = 0x825E0198;

// One guest call as the callee saw it: the argument registers, the stack pointer and, for the
// setter, the text.
struct Seen {
  uint32_t function;
  uint64_t r3, r4, r5, r6, r1;
  std::string text;
};
std::vector<Seen> g_seen;
// What the keyboard's first call answers; 3 means that the text was accepted, and any other value
// makes the hook skip the text and the setter.
uint32_t g_result = 3;

// A fake is not told which address it was called at, so each address gets its own instance with
// the address built in.
template <uint32_t kFunction>
void Recorded(PPCContext& ctx, uint8_t*) {
  Seen s{kFunction, ctx.r3, ctx.r4, ctx.r5, ctx.r6, ctx.r1, {}};
  if (kFunction == kKeyboardText) {
    std::snprintf(reinterpret_cast<char*>(GuestToHost(static_cast<uint32_t>(ctx.r4))), 8, "AB1");
  }
  // The text is copied during the call, since it lies in a buffer below the hook's frame that is
  // only meant to last as long as the hook runs.
  if (kFunction == kSetter) s.text = testkit::ReadGuestCString(static_cast<uint32_t>(ctx.r5));
  g_seen.push_back(s);
  ctx.r3 = kFunction == kKeyboardDone ? g_result : 0;
}

class ShowNameInitials : public testkit::HookSlots {
 protected:
  void SetUp() override {
    HookSlots::SetUp();
    // Fakes stay placed for the whole process, so this runs for the first test only.
    static const bool placed = [] {
      testkit::PlaceGuestFake(kKeyboardDone, &Recorded<kKeyboardDone>);
      testkit::PlaceGuestFake(kKeyboardText, &Recorded<kKeyboardText>);
      testkit::PlaceGuestFake(kOwnerClosed, &Recorded<kOwnerClosed>);
      testkit::PlaceGuestFake(kSetter, &Recorded<kSetter>);
      return true;
    }();
    ASSERT_TRUE(placed);
    // The globals outlive the fixture, and a test that changes g_result would otherwise affect the
    // next one.
    g_seen.clear();
    g_result = 3;
    record_ = testkit::GuestScratch(1024);
    page_ = testkit::GuestScratch(64);
    // The hook reads the record's address from the page at +52. The record's 1024 bytes leave room
    // for the flag at +796.
    testkit::W32(page_ + 52, record_);
    const uint32_t keyboard_table = testkit::GuestScratch(32), owner_table = testkit::GuestScratch(16);
    // Entry i of a function table lies at 4 * i: entry 1 at +4 answers how the keyboard closed,
    // entry 5 at +20 reads its text.
    testkit::W32(keyboard_table + 4, kKeyboardDone);
    testkit::W32(keyboard_table + 20, kKeyboardText);
    testkit::W32(owner_table + 4, kOwnerClosed);
    keyboard_ = testkit::GuestScratch(16);
    owner_ = testkit::GuestScratch(16);
    testkit::W32(keyboard_, keyboard_table);
    testkit::W32(owner_, owner_table);
  }
  // Runs the hook with the callback's name in r6 and the page, owner and keyboard in r3 to r5.
  uint64_t Close(const std::string& callback) {
    ctx_.r6 = testkit::GuestCString(callback);
    return Call(kCallbackSlot, page_, owner_, keyboard_);
  }
  uint32_t record_ = 0, page_ = 0, keyboard_ = 0, owner_ = 0;
};

TEST_F(ShowNameInitials, TheTypedTextGoesToTheShowNameSetter) {
  const uint64_t runs = Runs(3);
  // The fakes overwrite r3, but the hook makes its guest calls on a copy of the context, so the
  // caller's r3 survives.
  EXPECT_EQ(Close("ShowNameInitials"), page_) << "r3 is left as it came";
  EXPECT_EQ(Runs(3), runs) << "the game's body is not run";
  ASSERT_EQ(g_seen.size(), 4u);
  EXPECT_EQ(g_seen[0].function, kKeyboardDone);
  EXPECT_EQ(g_seen[0].r3, keyboard_);
  EXPECT_EQ(g_seen[1].function, kKeyboardText);
  EXPECT_EQ(g_seen[1].r3, keyboard_);
  EXPECT_EQ(g_seen[1].r5, 255u);
  const uint64_t text = g_seen[1].r4;
  EXPECT_EQ(g_seen[2].function, kSetter);
  EXPECT_EQ(g_seen[2].r3, record_);
  EXPECT_EQ(g_seen[2].r4, 88u);
  EXPECT_EQ(g_seen[2].r5, text);
  EXPECT_EQ(g_seen[2].text, "AB1");
  EXPECT_EQ(g_seen[2].r6, text - 16) << "the result area lies directly below the text";
  // The buffers lie below the hook's frame and above the calls' stacks.
  const uint64_t frame = ctx_.r1 & ~15ull;
  // The text starts 0x200 below the frame and is 256 bytes long, so it ends 0x100 below it. The
  // callees' stack has to start lower than the result area, or a call could overwrite its own
  // arguments.
  EXPECT_LT(text + 256, frame + 1);
  EXPECT_LT(g_seen[2].r1, text - 16);
  EXPECT_EQ(GuestToHost(record_ + 796)[0], 1);
  EXPECT_EQ(g_seen[3].function, kOwnerClosed);
  EXPECT_EQ(g_seen[3].r3, owner_);
  EXPECT_EQ(g_seen[3].r4, 0u);
}

TEST_F(ShowNameInitials, AKeyboardClosedOtherwiseOnlyTellsItsOwner) {
  g_result = 2;
  Close("ShowNameInitials");
  ASSERT_EQ(g_seen.size(), 2u);
  EXPECT_EQ(g_seen[0].function, kKeyboardDone);
  EXPECT_EQ(g_seen[1].function, kOwnerClosed);
  // SetUp does not write this byte, so the check relies on scratch memory that starts out as zero.
  EXPECT_EQ(GuestToHost(record_ + 796)[0], 0);
}

TEST_F(ShowNameInitials, OtherCallbacksRunTheGamesBody) {
  const uint64_t runs = Runs(3);
  // One letter short and one letter long: the name has to match exactly, not just by its
  // beginning.
  EXPECT_EQ(Close("ShowNameInitial"), standin::kBodyAnswer + 3);
  EXPECT_EQ(Close("ShowNameInitialsX"), standin::kBodyAnswer + 3);
  // Close would put a string's address in r6, so the null name is passed through Call directly.
  ctx_.r6 = 0;
  EXPECT_EQ(Call(kCallbackSlot, page_, owner_, keyboard_), standin::kBodyAnswer + 3);
  EXPECT_EQ(Runs(3), runs + 3);
  EXPECT_TRUE(g_seen.empty());
}

}  // namespace
