// The menu-script patches with the game's scripts laid into committed guest
// memory of the physical windows (with an uncommitted gap and a guard page
// between them), found by the real search over the guest reservation.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <vector>

#include "mods/menu_scripts/guest_script_search.h"
#include "mods/menu_scripts/menu_script_state.h"
#include "mods/menu_scripts/script_patterns.h"
#include "mods/school_page/school_page_guest.h"
#include "runtime/memory/guest_bytes.h"
#include "runtime/memory/guest_memory.h"
#include "tests/standin_game/standin_layout.h"
#include "tests/support/hook_slots.h"
#include "tests/support/log_capture.h"

namespace hooks {
// Declared here because the player creator test calls this hook directly, not through a slot.
void SchoolSettingHook346(PPCContext&, uint8_t*);
}

namespace {

constexpr size_t kPatchSlot = 309;
// Committed test memory: one area of 64 KB, a page after an uncommitted gap
// that is made a guard page, a page after that, and a page in the 0xE0000000
// window.
constexpr uint32_t kArea = 0xA0100000, kAreaBytes = 0x10000;
// The area ends at 0xA0110000, so 0x20000 bytes lie between it and the guard page; SetUp commits
// the guard page and the one after it together, as 0x2000 bytes.
constexpr uint32_t kGuardPage = 0xA0130000, kAfterGuard = 0xA0131000;
constexpr uint32_t kHighWindow = 0xE0100000;

std::vector<uint8_t> Pattern(std::span<const uint8_t> p) { return {p.begin(), p.end()}; }
// The pattern with the branch that follows it in memory: opcode 0x99, three zero bytes, then the
// offset word at 32. With the default 26 the branch leads to 36 + 26 = 62 bytes after the script's
// start; another value makes a script the patch has to refuse.
std::vector<uint8_t> SettingsScript(uint32_t word_at_32 = 26) {
  std::vector<uint8_t> s = Pattern(mods::kSettingsScript);
  s.insert(s.end(), {0x08, 0x99, 0x00, 0x00, 0x00});
  s.insert(s.end(), {uint8_t(word_at_32 >> 24), uint8_t(word_at_32 >> 16), uint8_t(word_at_32 >> 8), uint8_t(word_at_32)});
  return s;
}
void Put(uint32_t at, const std::vector<uint8_t>& bytes) { std::memcpy(GuestToHost(at), bytes.data(), bytes.size()); }
bool Holds(uint32_t at, const std::vector<uint8_t>& bytes) {
  return std::memcmp(GuestToHost(at), bytes.data(), bytes.size()) == 0;
}
// Where the branch at m leads.
uint32_t BranchTarget(uint32_t m) {
  // The offset counts from the end of its word, which is the first aligned one after the opcode:
  // for m ending in 0x101 or 0x103 the word is at 0x104 and its end at 0x108.
  return (m & ~3u) + 8 + LoadBE32(GuestToHost((m & ~3u) + 4));
}
// The continuation that the cursor script at `script` branches back to.
uint32_t ScriptEndTarget(uint32_t script, uint32_t block_bytes) {
  const uint8_t* p = GuestToHost(script);
  // The block is zero behind the script, so the last non-zero byte is taken for the end of the
  // closing branch word. That holds only while the offset's lowest byte isn't zero.
  size_t end = block_bytes;
  while (end > 0 && p[end - 1] == 0) --end;
  return script + static_cast<uint32_t>(end) + LoadBE32(p + end - 4);
}

// The fixture has the name of the state struct it tests, so the tests have to write
// mods::MenuScriptPatches for the struct. Each test starts with zeroed test areas and an empty
// state.
class MenuScriptPatches : public testkit::HookSlots {
 protected:
  void SetUp() override {
    HookSlots::SetUp();
    // Static, so the pages are committed once for the process; the memsets below take away what an
    // earlier test wrote.
    static const bool committed = CommitGuestMemory(kArea, kAreaBytes) && CommitGuestMemory(kGuardPage, 0x2000) &&
                                  CommitGuestMemory(kHighWindow, 0x1000);
    ASSERT_TRUE(committed);
    ASSERT_FALSE(GuestRangeCommitted(kArea + kAreaBytes, 1)) << "the gap";
    std::memset(GuestToHost(kArea), 0, kAreaBytes);
    std::memset(GuestToHost(kGuardPage), 0, 0x2000);
    std::memset(GuestToHost(kHighWindow), 0, 0x1000);
    // Forgets the remembered scripts and the player creator's host script. The line counters in
    // the hook's file are not part of this state and keep counting from test to test.
    mods::MenuScriptPatchState() = {};
    mods::PlayerScriptSettingSlot.store(0);
    list_ = testkit::GuestScratch(64);
    descriptor_ = testkit::GuestScratch(16);
    // The hook reads the descriptor's address at list + 52 and the kind at descriptor + 4, which
    // Open fills in.
    testkit::W32(list_ + 52, descriptor_);
  }
  // The hook for a list of this kind; the game's body runs after it.
  void Open(uint32_t kind) {
    testkit::W32(descriptor_ + 4, kind);
    const uint64_t before = Runs(2);
    EXPECT_EQ(Call(kPatchSlot, list_), standin::kBodyAnswer + 2);
    EXPECT_EQ(Runs(2), before + 1);
  }
  uint32_t list_ = 0, descriptor_ = 0;
};

// First: no earlier test has used the "no ... found" lines' budget.
TEST_F(MenuScriptPatches, NotFoundLinesStopAtTen) {
  testkit::LogCapture log;
  // The cursor line has one budget for both kinds, so it is used up after five rounds; the
  // keyboard line comes only with kind 5 and the settings line only with kind 8, so those take
  // ten. The rounds after that must stay silent.
  for (int i = 0; i < 14; ++i) {
    Open(8);
    Open(5);
  }
  EXPECT_EQ(log.Count("game mods: no cursor script found; the arenas have no picture"), 10u);
  EXPECT_EQ(log.Count("game mods: no high school keyboard script found; names stay at 17 characters"), 10u);
  EXPECT_EQ(log.Count("game mods: no settings page script found; Custom Initial can't be typed"), 10u);
}

TEST_F(MenuScriptPatches, OtherListKindsAreLeftAlone) {
  const std::vector<uint8_t> cursor = Pattern(mods::kCursorScript);
  Put(kArea + 0x100, cursor);
  testkit::LogCapture log;
  Open(7);
  EXPECT_TRUE(Holds(kArea + 0x100, cursor));
  EXPECT_EQ(log.Count("game mods:"), 0u);
}

TEST_F(MenuScriptPatches, CursorMatchesAtAnyAlignmentBranchFromTheNextAlignedWord) {
  const std::vector<uint8_t> cursor = Pattern(mods::kCursorScript);
  // The four addresses leave the remainders 1, 2, 3 and 0 when divided by 4, so the branch word
  // starts 3, 2, 1 or 4 bytes after the opcode.
  const uint32_t matches[] = {kArea + 0x101, kArea + 0x202, kArea + 0x303, kAfterGuard + 0x40};
  for (uint32_t m : matches) Put(m, cursor);
  // Between the area and the last match: an uncommitted gap and a guard page.
  DWORD old = 0;
  ASSERT_TRUE(VirtualProtect(GuestToHost(kGuardPage), 0x1000, PAGE_READWRITE | PAGE_GUARD, &old));
  testkit::LogCapture log;
  Open(8);
  ASSERT_TRUE(VirtualProtect(GuestToHost(kGuardPage), 0x1000, PAGE_READWRITE, &old));
  // Windows clears PAGE_GUARD at the first access to the page, so the flag in the old protection
  // shows that nothing has read it.
  EXPECT_NE(old & PAGE_GUARD, 0u) << "still guarded: the search did not touch it";
  for (uint32_t m : matches) {
    EXPECT_EQ(GuestToHost(m)[0], 0x99) << std::hex << m;
    const uint32_t script = BranchTarget(m);
    EXPECT_GE(script, 0x20000000u);
    EXPECT_LT(script, 0x40000000u) << "a runtime-heap block";
    // Bytes 0 to 20 of the match are given up to the branch; the game's script goes on at 21, and
    // its bytes from there must be as before.
    EXPECT_EQ(ScriptEndTarget(script, 2048), m + 21) << "continues after the patch";
    EXPECT_TRUE(std::equal(cursor.begin() + 21, cursor.end(), GuestToHost(m) + 21));
    char line[128];
    std::snprintf(line, sizeof(line), "game mods: the cursor's script at %08X asks ours at %08X", m, script);
    EXPECT_EQ(log.Count(line), 1u) << line;
  }
  // Every match is patched, but the state keeps one address for each kind: the last, which is the
  // highest because matches come in ascending order.
  EXPECT_EQ(mods::MenuScriptPatchState().cursor_script_by_kind[8], matches[3]);
}

TEST_F(MenuScriptPatches, GuardPagesAndUncommittedMemoryAreNotRead) {
  const std::vector<uint8_t> keyboard = Pattern(mods::kKeyboardScript);
  Put(kGuardPage + 0x10, keyboard);
  DWORD old = 0;
  ASSERT_TRUE(VirtualProtect(GuestToHost(kGuardPage), 0x1000, PAGE_READWRITE | PAGE_GUARD, &old));
  const std::vector<uint32_t> found = mods::FindMenuScript(mods::kKeyboardScript);
  ASSERT_TRUE(VirtualProtect(GuestToHost(kGuardPage), 0x1000, PAGE_READWRITE, &old));
  // The search covers the whole guest reservation, so the test asks only about its own address and
  // not for an empty result.
  EXPECT_TRUE(std::find(found.begin(), found.end(), kGuardPage + 0x10) == found.end());
  // The same page readable again is searched.
  const std::vector<uint32_t> again = mods::FindMenuScript(mods::kKeyboardScript);
  EXPECT_TRUE(std::find(again.begin(), again.end(), kGuardPage + 0x10) != again.end());
}

TEST_F(MenuScriptPatches, MatchesComeInAscendingOrderAndMayOverlap) {
  // "aa aa" in "aa aa aa" twice, from a region's first byte to its last.
  const uint8_t pair[] = {0x5C, 0x5C};
  Put(kArea, {0x5C, 0x5C, 0x5C});
  Put(kArea + kAreaBytes - 2, {0x5C, 0x5C});
  const std::vector<uint32_t> found = mods::FindInGuestRegions(pair, kArea, kArea + kAreaBytes);
  EXPECT_EQ(found, (std::vector<uint32_t>{kArea, kArea + 1, kArea + kAreaBytes - 2}));
  // The end of the range cuts the search.
  EXPECT_EQ(mods::FindInGuestRegions(pair, kArea, kArea + 2), (std::vector<uint32_t>{kArea}));
}

TEST_F(MenuScriptPatches, BothHighSchoolKeyboardsAreRaisedTo32Characters) {
  const std::vector<uint8_t> keyboard = Pattern(mods::kKeyboardScript);
  Put(kArea + 0x400, keyboard);
  Put(kArea + 0x803, keyboard);
  testkit::LogCapture log;
  Open(5);
  for (uint32_t m : {kArea + 0x400, kArea + 0x803}) {
    // The limit is a single byte at offset 8, so the copy at the odd address 0x803 needs no
    // alignment.
    EXPECT_EQ(GuestToHost(m)[8], 32) << std::hex << m;
    char line[128];
    std::snprintf(line, sizeof(line), "game mods: high school names may have 32 characters (script at %08X)", m);
    EXPECT_EQ(log.Count(line), 1u) << line;
  }
  EXPECT_EQ(log.Count("high school names may have"), 2u);
}

TEST_F(MenuScriptPatches, OnlyTheFirstPlayerCreatorScriptIsPatchedAndItsSlotPublished) {
  const std::vector<uint8_t> input = Pattern(mods::kPlayerCreatorScript);
  Put(kArea + 0x1002, input);
  Put(kArea + 0x2000, input);
  testkit::LogCapture log;
  Open(5);
  EXPECT_EQ(GuestToHost(kArea + 0x1002)[0], 0x99);
  EXPECT_TRUE(Holds(kArea + 0x2000, input)) << "the second match is left alone";
  const mods::MenuScriptPatches& s = mods::MenuScriptPatchState();
  EXPECT_EQ(BranchTarget(kArea + 0x1002), s.player_host_script);
  const uint32_t slot = mods::PlayerScriptSettingSlot.load();
  EXPECT_EQ(slot, s.player_setting_slot);
  EXPECT_GT(slot, s.player_host_script);
  EXPECT_LT(slot, s.player_host_script + 2048);
  // The slot is the 16-bit operand right behind a 0xB6 push, so writing to it changes the number
  // the script pushes.
  EXPECT_EQ(GuestToHost(slot)[-1], 0xB6);
  char line[128];
  std::snprintf(line, sizeof(line), "game mods: the player creator's input script at %08X asks ours at %08X",
                kArea + 0x1002, s.player_host_script);
  EXPECT_EQ(log.Count(line), 1u);
  // The page's focus hook writes the focused setting into the slot.
  ctx_.r3 = testkit::GuestScratch(1024);
  ctx_.r4 = 83;
  hooks::SchoolSettingHook346(ctx_, GuestBase());
  EXPECT_EQ(LoadBE16(GuestToHost(slot)), 83u);
}

TEST_F(MenuScriptPatches, SettingsMatchesCountOnlyAlignedWithTheGamesBranch) {
  // The second copy starts at an odd address, and the third is aligned but its offset word is 30,
  // so its branch leads to 66 rather than 62.
  const uint32_t good = kArea + 0x3000, unaligned = kArea + 0x3101, other_branch = kArea + 0x3200;
  Put(good, SettingsScript());
  Put(unaligned, SettingsScript());
  Put(other_branch, SettingsScript(30));
  testkit::LogCapture log;
  Open(8);
  EXPECT_TRUE(Holds(unaligned, SettingsScript()));
  EXPECT_TRUE(Holds(other_branch, SettingsScript(30)));
  // Only the offset word at 32 is replaced; the opcode before it stays, and the new offset counts
  // from 36.
  const uint32_t block = good + 36 + LoadBE32(GuestToHost(good + 32));
  EXPECT_GE(block, 0x20000000u);
  EXPECT_LT(block, 0x40000000u);
  EXPECT_EQ(ScriptEndTarget(block, 512), good + 62) << "its way out is the replaced branch's target";
  char line[128];
  std::snprintf(line, sizeof(line), "game mods: the settings page's script at %08X asks ours at %08X", good, block);
  EXPECT_EQ(log.Count(line), 1u);
  EXPECT_EQ(log.Count("asks ours"), 1u);
}

TEST_F(MenuScriptPatches, ASecondCallTrustsItsChecksAndAReloadedScriptIsPatchedAgain) {
  const std::vector<uint8_t> cursor = Pattern(mods::kCursorScript), keyboard = Pattern(mods::kKeyboardScript),
                             input = Pattern(mods::kPlayerCreatorScript);
  // One copy of each script, at at + 0x100, + 0x200, + 0x300 and + 0x400.
  auto put_scripts = [&](uint32_t at) {
    Put(at + 0x100, cursor);
    Put(at + 0x200, keyboard);
    Put(at + 0x300, input);
    Put(at + 0x400, SettingsScript());
  };
  put_scripts(kArea);
  {
    testkit::LogCapture log;
    Open(5);
    Open(8);
    // Kind 5 has patched the only cursor script, so the search for kind 8 finds none and it takes
    // over the address kept for kind 5.
    EXPECT_EQ(log.Count("game mods: no "), 0u) << "the list of kind 8 shares the patched cursor script";
  }
  const mods::MenuScriptPatches before = mods::MenuScriptPatchState();
  ASSERT_EQ(before.cursor_script_by_kind.at(5), kArea + 0x100);
  ASSERT_EQ(before.cursor_script_by_kind.at(8), kArea + 0x100);
  ASSERT_EQ(before.keyboard_script, kArea + 0x200);
  ASSERT_EQ(before.settings_script, kArea + 0x400);
  ASSERT_EQ(before.player_creator_script, kArea + 0x300);
  // New unpatched copies while the patched ones stay: no search, no change.
  put_scripts(kArea + 0x5000);
  {
    testkit::LogCapture log;
    Open(5);
    Open(8);
    EXPECT_EQ(log.Count("game mods:"), 0u);
  }
  EXPECT_TRUE(Holds(kArea + 0x5100, cursor));
  EXPECT_TRUE(Holds(kArea + 0x5200, keyboard));
  EXPECT_TRUE(Holds(kArea + 0x5300, input));
  EXPECT_TRUE(Holds(kArea + 0x5400, SettingsScript()));
  // The game loads its scripts again elsewhere: the old copies are gone.
  std::memset(GuestToHost(kArea), 0, 0x5000);
  // The wipe ends at kArea + 0x5000, below the second set of copies, so now each check fails and
  // the search finds those.
  testkit::LogCapture log;
  Open(5);
  Open(8);
  const mods::MenuScriptPatches& after = mods::MenuScriptPatchState();
  EXPECT_EQ(after.cursor_script_by_kind.at(5), kArea + 0x5100);
  EXPECT_EQ(after.cursor_script_by_kind.at(8), kArea + 0x5100);
  EXPECT_EQ(GuestToHost(kArea + 0x5100)[0], 0x99);
  EXPECT_EQ(after.keyboard_script, kArea + 0x5200);
  EXPECT_EQ(GuestToHost(kArea + 0x5200)[8], 32);
  EXPECT_EQ(after.player_creator_script, kArea + 0x5300);
  EXPECT_EQ(BranchTarget(kArea + 0x5300), before.player_host_script) << "the host script is built once";
  EXPECT_EQ(after.settings_script, kArea + 0x5400);
  EXPECT_NE(LoadBE32(GuestToHost(kArea + 0x5400 + 32)), 26u);
  // The cursor, player creator and settings scripts give one line each: kind 8 shares the cursor
  // script again, and the keyboard has a line with other words.
  EXPECT_EQ(log.Count("asks ours"), 3u);
}

TEST_F(MenuScriptPatches, AScriptInTheHighWindowIsFoundWithoutAliasing) {
  if (PhysicalWindowsAliased()) GTEST_SKIP() << "the windows are one memory here";
  const std::vector<uint8_t> keyboard = Pattern(mods::kKeyboardScript);
  Put(kHighWindow + 0x20, keyboard);
  Open(5);
  EXPECT_EQ(GuestToHost(kHighWindow + 0x20)[8], 32);
  EXPECT_EQ(mods::MenuScriptPatchState().keyboard_script, kHighWindow + 0x20);
}

}  // namespace
