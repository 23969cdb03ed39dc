// Game A's host table and s_code layout, checked at the slots other parts
// of the system name.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>

#include "runtime/binding/call_original.h"
#include "runtime/binding/game_binding.h"
#include "runtime/binding/guest_hook.h"
#include "runtime/binding/guest_import.h"
#include "runtime/binding/host_table.h"
#include "runtime/binding/unimplemented_imports.h"
#include "runtime/memory/guest_bytes.h"
#include "runtime/memory/guest_memory.h"
#include "tests/support/guest_scratch.h"

namespace {

// The imports start at slot 9, so slot 9 is imports[0] and slot 308 is imports[299]. Nothing
// checks the range: a smaller slot wraps the unsigned index around.
const char* ImportAt(size_t slot) { return ThisGameBinding().imports[slot - 9].name; }
// Hooks follow directly after the imports. With 300 imports, slot 309 gives 309 - 9 - 300 =
// hooks[0] and slot 496 gives hooks[187].
uint32_t HookAt(size_t slot) {
  const GameBinding& g = ThisGameBinding();
  return g.hooks[slot - 9 - g.import_count].guest;
}
// Same slot arithmetic as HookAt. The result is -1 for a hook that has no game body behind it, as
// at slots 354 and 358.
int BodyAt(size_t slot) {
  const GameBinding& g = ThisGameBinding();
  return g.hooks[slot - 9 - g.import_count].body;
}

TEST(GameABinding, TableSizes) {
  const GameBinding& g = ThisGameBinding();
  // 9 leading slots + 300 imports + 188 hooks = 497, so the last valid slot is 496. The literal 9
  // in the helpers above relies on this layout.
  EXPECT_EQ(9 + g.import_count + g.hook_count, 497u);
  EXPECT_EQ(HostTableSize(), 497u);
  EXPECT_EQ(g.import_count, 300u);
  EXPECT_EQ(g.hook_count, 188u);
  EXPECT_EQ(g.s_code_size, 188u);
  EXPECT_EQ(g.module_count, 2u);
  EXPECT_STREQ(g.game, "vosk12");
}

// Pins one import name to its slot. An import inserted or removed in the middle shifts the later
// names, which the anchors after that point then catch even if the total count stays right.
struct ImportAnchor {
  size_t slot;
  const char* name;
};
class GameAImportSlots : public ::testing::TestWithParam<ImportAnchor> {};
TEST_P(GameAImportSlots, HoldTheirNames) { EXPECT_STREQ(ImportAt(GetParam().slot), GetParam().name); }
INSTANTIATE_TEST_SUITE_P(
    Anchors, GameAImportSlots,
    ::testing::Values(ImportAnchor{9, "DbgBreakPoint"}, ImportAnchor{69, "NetDll_WSACleanup"},
                      ImportAnchor{114, "NetDll_socket"}, ImportAnchor{197, "XAudioGetDuckerLevel"},
                      ImportAnchor{202, "XAudioUnregisterRenderDriverClient"},
                      ImportAnchor{207, "XMACreateContext"},
                      ImportAnchor{223, "XMASetOutputBufferValid"},
                      ImportAnchor{224, "(reserved import slot 224)"},
                      ImportAnchor{225, "XMsgCancelIORequest"}, ImportAnchor{308, "sprintf"}));

// Pins a hook slot to both its guest address and its body number, because the two can drift apart:
// slot 309 is hooks[0] but has body 2, while slot 385 is hooks[76] with body 76.
struct HookAnchor {
  size_t slot;
  uint32_t guest;
  int body;
};
class GameAHookSlots : public ::testing::TestWithParam<HookAnchor> {};
TEST_P(GameAHookSlots, HoldTheirGuestFunctionAndBody) {
  EXPECT_EQ(HookAt(GetParam().slot), GetParam().guest);
  EXPECT_EQ(BodyAt(GetParam().slot), GetParam().body);
}
INSTANTIATE_TEST_SUITE_P(
    Anchors, GameAHookSlots,
    ::testing::Values(HookAnchor{309, 0x82268FC0, 2}, HookAnchor{326, 0x8246DF20, 20},
                      HookAnchor{354, 0x827819A8, -1}, HookAnchor{358, 0x827BDEE8, -1},
                      HookAnchor{360, 0x829A0298, 50}, HookAnchor{363, 0x829D2100, 54},
                      HookAnchor{385, 0x8316C200, 76}, HookAnchor{386, 0x88090190, 77},
                      HookAnchor{486, 0x880B6A50, 177}, HookAnchor{487, 0x880BD4A0, 178},
                      HookAnchor{496, 0x882FB930, 187}));

TEST(GameABinding, ReservedSlotHoldsACountedStubUnderItsOwnName) {
  // The table stores const void pointers, and reinterpret_cast can't drop the const, so a
  // const_cast has to come first.
  PPCFunc* stub = reinterpret_cast<PPCFunc*>(const_cast<void*>(HostTable()[224]));
  alignas(64) PPCContext ctx{};
  // A nonzero start value shows that the zero in r3 afterwards was written by the stub and not
  // just left over.
  ctx.r3 = 5;
  // The base is null, so this works only as long as the stub touches no guest memory.
  stub(ctx, nullptr);
  EXPECT_EQ(ctx.r3, 0u);
  bool found = false;
  // The count is tested for at least 1, not exactly 1, since the counts outlive this test and
  // another call in the same process may have raised them.
  for (const auto& [name, count] : UnimplementedImportCounts())
    found = found || (name == "(reserved import slot 224)" && count >= 1);
  EXPECT_TRUE(found);
  // Lookup by name doesn't find the placeholder, although its slot in the table is filled and
  // callable.
  EXPECT_EQ(HostTableImport("(reserved import slot 224)"), nullptr);
}

TEST(GameABinding, ImportSlotsHoldTheRegisteredImplementationElseACountedStub) {
  // A registered counted stub of the game-A build, and a name nobody registers here.
  EXPECT_EQ(HostTable()[21], reinterpret_cast<const void*>(FindGuestImport("HidReadKeys")));
  EXPECT_STREQ(ImportAt(21), "HidReadKeys");
  // Slots 9 to 308 are the whole import range. Each must be filled; only those whose name has a
  // registered implementation are also compared by pointer, so an import without one passes with
  // whatever stub its slot holds.
  for (size_t slot = 9; slot < 309; ++slot) {
    ASSERT_NE(HostTable()[slot], nullptr) << slot;
    if (PPCFunc* f = FindGuestImport(ImportAt(slot))) {
      EXPECT_EQ(HostTable()[slot], reinterpret_cast<const void*>(f)) << slot;
    }
  }
  EXPECT_EQ(HostTableImport("sprintf"), HostTable()[308]);
  EXPECT_EQ(HostTableImport("NoSuchImport"), nullptr);
}

// The expected name is the first argument of the GUEST_HOOK that registers the slot's guest
// address.
struct NamedHook {
  size_t slot;
  const char* name;
};
// The 85 slots of game A's modifications: 309-385 without the network's 360
// and 361, and 487-496.
constexpr NamedHook kModificationHooks[] = {
    {309, "MenuScriptPatchHook"}, {310, "ShowNameInitialsHook"}, {311, "MatchupTextScopeHook"},
    {312, "BufferResizeTraceHook"}, {313, "HighSchoolFieldHook"}, {314, "LongSchoolNameSaveHook"},
    {315, "SchoolNameHook315"}, {316, "GameHook316"}, {317, "SchoolNameHook317"},
    {318, "GameHook318"}, {319, "LogoPictureHook"}, {320, "ChampWinHook"},
    {321, "CustomInitialHook"}, {322, "ChampSwapHook"}, {323, "ChampPlayoffHook"},
    {324, "SchoolNameHook324"}, {325, "SchoolNameHook325"}, {326, "MenuTitlesHook"},
    {327, "LogoTextureHook"}, {328, "EntryCountTraceHook"}, {329, "InflateTraceHook"},
    {330, "PackageTraceHook"}, {331, "SchoolSettingHook331"}, {332, "SchoolSettingHook332"},
    {333, "SchoolSettingHook333"}, {334, "ApplySchoolHook"}, {335, "SchoolSettingHook335"},
    {336, "SchoolSettingHook336"}, {337, "SchoolSettingHook337"}, {338, "SettingsListItemHook"},
    {339, "SettingsListIdHook"}, {340, "SettingsListFlagHook"}, {341, "SettingsListNameHook"},
    {342, "SettingsListHelpHook"}, {343, "SettingValueHook"}, {344, "SettingOptionTextHook"},
    {345, "SchoolSettingHook345"}, {346, "SchoolSettingHook346"}, {347, "SchoolSettingHook347"},
    {348, "SettingsListCountHook"}, {349, "SchoolSettingHook349"}, {350, "SchoolSettingHook350"},
    {351, "SchoolSettingHook351"}, {352, "SchoolSettingHook352"}, {353, "StreamTableTraceHook"},
    {354, "KeyCompareHook354"}, {355, "KeyCompareHook355"}, {356, "KeyCompareHook356"},
    {357, "AssetEntrySizeHook"}, {358, "KeyTableInitHook"}, {359, "StarGlyphHook"},
    {362, "TdbTraceHook362"}, {363, "TdbTraceHook363"}, {364, "TdbTraceHook364"},
    {365, "TdbTraceHook365"}, {366, "TdbTraceHook366"}, {367, "TdbReadHook"},
    {368, "TdbCreateTableHook"}, {369, "TdbLoadHook"}, {370, "TdbQueryHook"},
    {371, "PictureIdHook"}, {372, "MatchupTeamNameHook"}, {373, "LogoTextureSkipHook"},
    {374, "AllocFailureHook"}, {375, "SoundAllocTraceHook"}, {376, "LogoTextureResultHook"},
    {377, "GuestFreeHook"}, {378, "TdbLoadedListHook"}, {379, "TeamLogoHook379"},
    {380, "SchoolNameHook380"}, {381, "TdbTableListHook"}, {382, "GameStartHook"},
    {383, "TdbTraceHook383"}, {384, "OpponentStrengthHook"}, {385, "InflateCallTraceHook"},
    {487, "SharedResourceHook487"}, {488, "SharedResourceHook488"}, {489, "SharedResourceStateHook"},
    {490, "SharedResourceHook490"}, {491, "PlayerResourceHook"}, {492, "SharedResourceReAddHook"},
    {493, "SharedResourceBindHook"}, {494, "TeamLogoHook494"}, {495, "EndZoneNameHook"},
    {496, "TeamLogoHook496"},
};
TEST(GameABinding, EveryModificationSlotHoldsItsNamedHook) {
  // 309 to 385 is 77 slots, less 2 for the network, plus 10 for 487 to 496, makes 85. A row
  // dropped from the list would otherwise go unnoticed, because the loop checks only the rows
  // present.
  ASSERT_EQ(std::size(kModificationHooks), 85u);
  for (const NamedHook& h : kModificationHooks) {
    // The check goes from slot to guest address, from there to the registered hook, and then back
    // to the table entry, so a wrong address, a wrong name and a wrongly filled slot each fail
    // separately.
    const uint32_t guest = HookAt(h.slot);
    // Stops the test here if no hook is registered, before its name is looked up and compared.
    ASSERT_NE(FindGuestHook(guest), nullptr) << h.slot << " " << h.name;
    EXPECT_STREQ(FindGuestHookName(guest), h.name) << h.slot;
    EXPECT_EQ(HostTable()[h.slot], reinterpret_cast<const void*>(FindGuestHook(guest))) << h.slot;
  }
}

TEST(GameABinding, TheReplacementsCompare) {
  // The four functions without a game body have host replacements, no placeholders.
  for (size_t slot : {354, 355, 356, 358}) {
    // Without a game body there is nothing to fall back on, so a host function must be registered
    // for each of these addresses.
    EXPECT_NE(FindGuestHook(HookAt(slot)), nullptr) << slot;
    EXPECT_EQ(HostTable()[slot], reinterpret_cast<const void*>(FindGuestHook(HookAt(slot)))) << slot;
  }
  // Slot 355 compares the shifted fields of two rows (one byte at +0, no shift)
  // of the key descriptor behind game A's global.
  const uint32_t descriptor = testkit::GuestScratch(40), a = testkit::GuestScratch(8), b = testkit::GuestScratch(8);
  // The global lies at 0x83307768, so the page holding it, 0x83307000, must be committed before
  // the store below.
  ASSERT_TRUE(CommitGuestMemory(0x83307000, 0x1000));
  // Guest memory is big-endian, so the descriptor's guest address is stored in that byte order. It
  // must be in place before the hook is called.
  StoreBE32(GuestToHost(0x83307768), descriptor);
  // Only byte 26 is written; the zero offset and shift rely on the other descriptor bytes being as
  // GuestScratch left them.
  GuestToHost(descriptor)[26] = 1;
  GuestToHost(a)[0] = 9;
  GuestToHost(b)[0] = 4;
  alignas(64) PPCContext ctx{};
  ctx.r3 = a;
  ctx.r4 = b;
  reinterpret_cast<PPCFunc*>(const_cast<void*>(HostTable()[355]))(ctx, GuestBase());
  // Row a holds 9 and row b holds 4, so the first argument is the greater and the result is 1.
  EXPECT_EQ(ctx.r3, 1u);
  // Both registers are loaded again, because the first call left its result in r3.
  ctx.r3 = b;
  ctx.r4 = a;
  reinterpret_cast<PPCFunc*>(const_cast<void*>(HostTable()[355]))(ctx, GuestBase());
  // The smaller-first result is -1 across the full 64-bit register; 0x00000000FFFFFFFF would fail
  // here.
  EXPECT_EQ(ctx.r3, ~uint64_t{0});
}

TEST(GameABinding, ModuleRecordsCarryTheExpectedRanges) {
  std::span<GuestModule> m = GuestModules();
  // Asserted, not just expected, because m[0] and m[1] are read below.
  ASSERT_EQ(m.size(), 2u);
  EXPECT_STREQ(m[0].name, "default.xex");
  EXPECT_EQ(m[0].image_base, 0x82000000u);
  EXPECT_EQ(m[0].image_size, 0x013B0000u);
  EXPECT_EQ(m[0].code_base, 0x82240000u);
  EXPECT_EQ(m[0].code_size, 0x0105A4E8u);
  // The function table starts right where the image ends: 0x82000000 + 0x013B0000 = 0x833B0000. A
  // change of image size therefore moves it.
  EXPECT_EQ(m[0].FunctionTable(), 0x833B0000u);
  EXPECT_STREQ(m[1].name, "RenderPlugin.xex.dll");
  EXPECT_EQ(m[1].FunctionTable(), 0x88510000u);
  // Only the end of the code range is checked, 0x884DCD30, which lies below the function table at
  // 0x88510000.
  EXPECT_EQ(m[1].code_base + m[1].code_size, 0x88090000u + 0x0044CD30u);
  // The lookup must return the record inside the span itself, not a copy, hence the comparison of
  // addresses.
  EXPECT_EQ(FindGuestModuleRecord("RenderPlugin.xex.dll"), &m[1]);
  EXPECT_EQ(FindGuestModuleRecord("other.xex"), nullptr);
}

}  // namespace
