// Game B's host table and s_code layout, checked at the slots other parts
// of the system name, and its fixed-answer imports.
#include <gtest/gtest.h>

#include "runtime/binding/call_original.h"
#include "runtime/binding/game_binding.h"
#include "runtime/binding/guest_hook.h"
#include "runtime/binding/guest_import.h"
#include "runtime/binding/host_table.h"
#include "runtime/binding/unimplemented_imports.h"

namespace {

// Imports fill the table from slot 9, so slot 314 is imports[305], the last of the 306. Only slots
// 9 to 314 may be asked for.
const char* ImportAt(size_t slot) { return ThisGameBinding().imports[slot - 9].name; }
// Hooks follow straight after the imports: slot 315 is hooks[0] and slot 424 is hooks[109].
const GameBindingHook& HookAt(size_t slot) {
  const GameBinding& g = ThisGameBinding();
  return g.hooks[slot - 9 - g.import_count];
}
// The table holds untyped const pointers; the const is cast away only to get a callable type, and
// nothing is written through it.
PPCFunc* Slot(size_t slot) { return reinterpret_cast<PPCFunc*>(const_cast<void*>(HostTable()[slot])); }

TEST(GameBBinding, TableSizes) {
  const GameBinding& g = ThisGameBinding();
  // The sizes below must add up to this: 9 slots before the imports, 306 imports and 110 hooks
  // make 425.
  EXPECT_EQ(HostTableSize(), 425u);
  EXPECT_EQ(g.import_count, 306u);
  EXPECT_EQ(g.hook_count, 110u);
  EXPECT_EQ(g.s_code_size, 107u);
  EXPECT_EQ(g.module_count, 1u);
  EXPECT_STREQ(g.game, "dravik12");
  ASSERT_EQ(GuestModules().size(), 1u);
  EXPECT_EQ(MainGuestModule().image_size, 0x01D30000u);
  EXPECT_EQ(MainGuestModule().code_base, 0x82380000u);
  EXPECT_EQ(MainGuestModule().FunctionTable(), 0x83D30000u);
  EXPECT_EQ(FindGuestModuleRecord("RenderPlugin.xex.dll"), nullptr);
}

TEST(GameBBinding, AnchorSlots) {
  EXPECT_STREQ(ImportAt(9), "DbgBreakPoint");
  EXPECT_STREQ(ImportAt(98), "NetDll___WSAFDIsSet");
  EXPECT_STREQ(ImportAt(226), "(reserved import slot 226)");
  EXPECT_STREQ(ImportAt(310), "XexUnloadImage");
  EXPECT_STREQ(ImportAt(311), "__C_specific_handler");
  EXPECT_STREQ(ImportAt(314), "sprintf");
  EXPECT_EQ(HookAt(315).guest, 0x82380510u);
  EXPECT_EQ(HookAt(315).body, 1);
  EXPECT_EQ(HookAt(415).guest, 0x823A50B8u);
  EXPECT_EQ(HookAt(416).guest, 0x82BD2C48u);
  EXPECT_EQ(HookAt(416).body, 102);
  // A body number is an index into s_code. Slot 424's 106 is the last of its 107 entries, and -1
  // can't be an index: this hook has no body of the game's there.
  EXPECT_EQ(HookAt(419).body, -1);
  EXPECT_EQ(HookAt(424).guest, 0x8380F738u);
  EXPECT_EQ(HookAt(424).body, 106);
  // Slot 424 holds game B's own hook, which reaches the game's body itself.
  ASSERT_NE(FindGuestHook(0x8380F738), nullptr);
  EXPECT_EQ(HostTable()[424], reinterpret_cast<const void*>(FindGuestHook(0x8380F738)));
  // A name that this game's table doesn't list gives null.
  EXPECT_EQ(HostTableImport("HidReadKeys"), nullptr);
  EXPECT_EQ(HostTableImport("XamContentFlush"), nullptr);
}

struct FixedAnswer {
  const char* name;
  // Compared as all 64 bits, so an answer of 0xFFFFFFFF has to arrive zero-extended, not as
  // sixteen F digits.
  uint64_t r3;
};
class GameBFixedAnswers : public ::testing::TestWithParam<FixedAnswer> {};
TEST_P(GameBFixedAnswers, AnswerWithoutCounting) {
  PPCFunc* f = HostTableImport(GetParam().name);
  ASSERT_NE(f, nullptr);
  alignas(64) PPCContext ctx{};
  for (int i = 0; i < 3; ++i) {
    // Set again before each call, so an import that leaves r3 alone is caught every time, not just
    // on the first round.
    ctx.r3 = 0x1234;
    // The memory base is null, so these imports must answer without reading guest memory, even
    // where the argument would be an address.
    f(ctx, nullptr);
    EXPECT_EQ(ctx.r3, GetParam().r3);
  }
  for (const auto& [name, count] : UnimplementedImportCounts()) EXPECT_NE(name, GetParam().name);
}
INSTANTIATE_TEST_SUITE_P(Imports, GameBFixedAnswers,
                         ::testing::Values(FixedAnswer{"XGetLanguage", 1},
                                           FixedAnswer{"XGetGameRegion", 0xFF},
                                           FixedAnswer{"NetDll_inet_addr", 0xFFFFFFFF}));

TEST(GameBBinding, ExtraNetworkImportsAreCountedStubs) {
  alignas(64) PPCContext ctx{};
  // Starts at a value other than 0, so that the 0 below must come from the stub.
  ctx.r3 = 3;
  Slot(98)(ctx, nullptr);
  EXPECT_EQ(ctx.r3, 0u);
  bool found = false;
  // The name is looked for only after the call, because it's the call that has to be counted.
  for (const auto& [name, count] : UnimplementedImportCounts()) found = found || name == "NetDll___WSAFDIsSet";
  EXPECT_TRUE(found);
}

}  // namespace
