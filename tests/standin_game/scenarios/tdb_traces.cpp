// Game A's database functions as the game would call them, on databases
// built in the main image, with the table-database engine as the game's
// routines: the host's VOSK_TDBLOG traces write their lines (the test
// reads them from the log). Answers 0x600D, or 0xBAD00000 + the first
// step whose result was not as expected.
#include <cstring>

#include "mods/tdb/tdb_layout.h"
#include "runtime/memory/guest_bytes.h"
#include "tests/standin_game/standin.h"
#include "tests/standin_game/tdb_engine.h"
#include "tests/support/tdb_builder.h"

namespace {
using tdb::Tag;

// The game's reader: fails (answers 5) a read of 12 bytes, else succeeds.
void Reader(PPCContext& ctx, uint8_t*) { ctx.r3 = ctx.r5 == 12 ? 5 : 0; }

uint32_t Text(testkit::TdbBuilder& b, uint8_t* base, const char* text) {
  const uint32_t a = b.Allocate(static_cast<uint32_t>(std::strlen(text) + 1));
  std::memcpy(base + a, text, std::strlen(text) + 1);
  return a;
}
}  // namespace

STANDIN_SCENARIO(tdb_traces) {
  standin::UseTdbEngine(true);
  standin::SetBodyOverride(58, &Reader);
  testkit::TdbBuilder b(base, standin::kTdbRegionAddress, standin::kTdbRegionSize);
  const uint32_t league = b.AddDatabase(tdb::kLeague);
  for (uint32_t tag : {tdb::kRposTable, tdb::kRcpmTable, tdb::kTeamTable, tdb::kPlayTable}) {
    b.AddTable(league, {tag, 4, 4, 0, 0, {}});
  }
  const uint32_t mtsh = b.AddTable(league, {Tag("MTSH"), 4, 8, 2, 0, {{Tag("ITSH"), 3, 9}, {Tag("KNRT"), 13, 7}}});
  b.SetField(mtsh, 0, Tag("ITSH"), 5);
  b.SetField(mtsh, 0, Tag("KNRT"), 77);
  const uint32_t udb = b.AddDatabase(tdb::kUserDb);
  for (uint32_t i = 0; i < 201; ++i) b.AddTable(udb, {0x54420000u | (0x3030 + i % 10 + (i / 10 % 10) * 256), 4, 1, 0, 0, {}});

  const uint32_t saved_r1 = static_cast<uint32_t>(ctx.r1);
  uint32_t step = 0;
  auto expect = [&](bool ok) {
    ++step;
    if (!ok && ctx.r31 == 0) ctx.r31 = 0xBAD00000u + step;
  };
  ctx.r31 = 0;
  ctx.lr = standin::MainCode(0x600);

  // The query routine: twice with one first argument, once with another.
  const uint32_t select = Text(b, base, "select 'KNRT' into \x82 from 'MTSH' where 'ITSH' = \x82\n");
  const uint32_t out = b.Allocate(8);
  for (uint32_t first : {out, out, out + 4}) {
    StoreBE32(base + first, 0xFFFFFFFF);
    ctx.r3 = ctx.r5 = 0;
    ctx.r4 = league;
    ctx.r6 = select;
    ctx.r7 = first;
    ctx.r8 = 5;
    standin::CallHooked(ctx, base, 0x829EA468);
    expect(ctx.r3 == standin::kTdbQueryOk && LoadBE32(base + first) == 77);
  }
  // The five one-line traces.
  for (uint32_t f : {0x829D1A28u, 0x829D2100u, 0x829D9050u, 0x829D97B8u, 0x829D9810u}) {
    ctx.r3 = tdb::kLeague;
    ctx.r4 = tdb::kTeamTable;
    ctx.r5 = 0;
    ctx.r6 = tdb::kLeague;
    standin::CallHooked(ctx, base, f);
  }
  // 0x830E0950 with an object whose first word is its table of functions.
  const uint32_t object = b.Allocate(16);
  StoreBE32(base + object, 0x82001230);
  ctx.r3 = tdb::kLeague;
  ctx.r4 = tdb::kTeamTable;
  ctx.r5 = object;
  ctx.r6 = 6;
  ctx.r7 = 7;
  // Two frames below this one: the back chain leads to a frame whose
  // return-address word (8 below it) is 82240777.
  ctx.r1 = saved_r1 - 0x200;
  StoreBE32(base + saved_r1 - 0x200, saved_r1 - 0x100);
  StoreBE32(base + saved_r1 - 0x108, 0x82240777);
  standin::CallHooked(ctx, base, 0x830E0950);
  ctx.r1 = saved_r1;
  // Reads: 24 bytes (dumped as three tag@number groups), 12 (fails), 4.
  const uint32_t reader = b.Allocate(24);
  for (uint32_t i = 0; i < 6; ++i) StoreBE32(base + reader + 4 * i, 0x11110000u + i);
  const uint32_t destination = b.Allocate(24);
  const uint32_t words[6] = {tdb::kTeamTable, 12, tdb::kRposTable, 3, tdb::kPlayTable, 7};
  for (uint32_t i = 0; i < 6; ++i) StoreBE32(base + destination + 4 * i, words[i]);
  for (uint32_t count : {24u, 12u, 4u}) {
    ctx.r3 = reader;
    ctx.r4 = destination;
    ctx.r5 = count;
    standin::CallHooked(ctx, base, 0x829DA8C8);
  }
  // A database load of two tables.
  const uint32_t list = b.Allocate(12);
  StoreBE32(base + list, tdb::kTeamTable);
  StoreBE32(base + list + 4, tdb::kPlayTable);
  StoreBE32(base + list + 8, 0xFFFFFFFF);
  ctx.r4 = list;
  ctx.r5 = 2;
  standin::CallHooked(ctx, base, 0x829E8530);
  // A table creation with its header and the caller's table mask.
  const uint32_t header = b.Allocate(32);
  for (uint32_t i = 0; i < 32; ++i) base[header + i] = static_cast<uint8_t>(i);
  const uint32_t mask = b.Allocate(2);
  base[mask] = 0xF0;
  base[mask + 1] = 0x0F;
  ctx.r3 = league;
  ctx.r4 = header;
  ctx.r5 = tdb::kTeamTable;
  ctx.r22 = mask;
  ctx.r24 = 9;
  ctx.r26 = 3;
  standin::CallHooked(ctx, base, 0x829E6980);
  // After a load, and the game's listing of its tables.
  ctx.r7 = 0x1A0;
  standin::CallHooked(ctx, base, 0x830428A0);
  standin::CallHooked(ctx, base, 0x8307B980);

  expect(static_cast<uint32_t>(ctx.r1) == saved_r1);
  standin::UseTdbEngine(false);
  standin::SetBodyOverride(58, nullptr);
  ctx.r3 = ctx.r31 ? ctx.r31 : 0x600D;
}
