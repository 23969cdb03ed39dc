// Each database hook sits in its host table slot, and a generated call of
// its guest function reaches the hook and, through it, the game's body.
#include <gtest/gtest.h>

#include "mods/tdb/tdb_query.h"
#include "runtime/binding/host_table.h"
#include "runtime/kernel/threads/guest_call.h"
#include "tests/standin_game/standin_layout.h"
#include "tests/support/guest_scratch.h"
#include "tests/support/standin_in_process.h"

namespace hooks {
// Declared here so that the table below can take their addresses; TdbQueryHook comes from an
// included header.
void TdbTraceHook362(PPCContext&, uint8_t*);
void TdbTraceHook363(PPCContext&, uint8_t*);
void TdbTraceHook364(PPCContext&, uint8_t*);
void TdbTraceHook365(PPCContext&, uint8_t*);
void TdbTraceHook366(PPCContext&, uint8_t*);
void TdbReadHook(PPCContext&, uint8_t*);
void TdbCreateTableHook(PPCContext&, uint8_t*);
void TdbLoadHook(PPCContext&, uint8_t*);
void TdbLoadedListHook(PPCContext&, uint8_t*);
void TdbTableListHook(PPCContext&, uint8_t*);
void TdbTraceHook383(PPCContext&, uint8_t*);
}  // namespace hooks

namespace {

TEST(TdbHookSlots, EachHookSitsInItsSlotAndReachesTheGamesBody) {
  const testkit::StandinInProcess* standin = testkit::BindStandinInProcess();
  ASSERT_NE(standin, nullptr);
  standin->use_tdb_engine(0);
  // `body` is the number the hook gives CallOriginal: slot 368 holds TdbCreateTableHook, which
  // calls body 59. A hook moved to another slot, address or body needs its row changed too.
  struct Row {
    size_t slot;
    uint32_t guest;
    PPCFunc* hook;
    int body;
  } rows[] = {{362, 0x829D1A28, &hooks::TdbTraceHook362, 52}, {363, 0x829D2100, &hooks::TdbTraceHook363, 54},
              {364, 0x829D9050, &hooks::TdbTraceHook364, 55}, {365, 0x829D97B8, &hooks::TdbTraceHook365, 56},
              {366, 0x829D9810, &hooks::TdbTraceHook366, 57}, {367, 0x829DA8C8, &hooks::TdbReadHook, 58},
              {368, 0x829E6980, &hooks::TdbCreateTableHook, 59}, {369, 0x829E8530, &hooks::TdbLoadHook, 60},
              {370, 0x829EA468, &hooks::TdbQueryHook, 61}, {378, 0x830428A0, &hooks::TdbLoadedListHook, 69},
              {381, 0x8307B980, &hooks::TdbTableListHook, 72}, {383, 0x830E0950, &hooks::TdbTraceHook383, 74}};
  PPCContext ctx = testkit::MakeGuestContext();
  for (const Row& r : rows) {
    // EXPECT rather than ASSERT in this loop: one bad row doesn't hide the others, and the engine
    // setting is still put to 1 at the end.
    EXPECT_EQ(HostTable()[r.slot], reinterpret_cast<const void*>(r.hook)) << r.slot;
    const uint64_t before = standin->body_calls(r.body);
    // The answer contains the body's number, so a hook that calls the wrong body fails here, as
    // does one that loses the result in r3.
    EXPECT_EQ(GuestCall(ctx, r.guest, {0, 0, 0, 0}), standin::kBodyAnswer + r.body) << r.slot;
    // Exactly one more call: a hook that skips the game's body or runs it twice fails.
    EXPECT_EQ(standin->body_calls(r.body), before + 1) << r.slot;
  }
  standin->use_tdb_engine(1);
}

}  // namespace
