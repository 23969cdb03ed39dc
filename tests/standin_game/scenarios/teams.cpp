// Game A's league load as the team-table growth sees it: the six team-keyed
// league tables are created one by one through the create-table hook (the
// game's body answers 0, the table-database engine finds the league), with
// team 5's rows in each; the game's allocator is a function here that logs
// the buffers handed back. Answers 0x600D.
#include <cstdio>
#include <cstring>

#include "mods/tdb/tdb_layout.h"
#include "runtime/memory/guest_bytes.h"
#include "tests/standin_game/standin.h"
#include "tests/standin_game/tdb_engine.h"
#include "tests/support/tdb_builder.h"

namespace {
using tdb::Tag;
constexpr uint32_t kAllocatorGlobal = 0x83317094;

void Created(PPCContext& ctx, uint8_t*) { ctx.r3 = 0; }
}  // namespace

STANDIN_FUNCTION(standin::kRowReleaseOffset, RowRelease) {
  std::printf("teams scenario: released %08X (%u bytes)\n", static_cast<uint32_t>(ctx.r4),
              static_cast<uint32_t>(ctx.r5));
  std::fflush(stdout);
}

STANDIN_SCENARIO(teams) {
  standin::UseTdbEngine(true);
  standin::SetBodyOverride(59, &Created);
  testkit::TdbBuilder b(base, standin::kTdbRegionAddress, standin::kTdbRegionSize);
  const uint32_t allocator = b.Allocate(16), functions = b.Allocate(32);
  StoreBE32(base + kAllocatorGlobal, allocator);
  StoreBE32(base + allocator, functions);
  StoreBE32(base + functions + 28, standin::MainCode(standin::kRowReleaseOffset));

  const uint32_t league = b.AddDatabase(tdb::kLeague);
  const testkit::TdbFieldShape team{Tag("DIGT"), 0, 10}, player{Tag("DIGP"), 10, 14};
  const uint32_t play = b.AddTable(league, {Tag("YALP"), 4, 120, 0, 0, {team, player}});
  const uint32_t dcht = b.AddTable(league, {Tag("THCD"), 4, 120, 0, 0, {team, player}});
  const uint32_t tuni = b.AddTable(league, {Tag("INUT"), 4, 120, 0, 0, {team, player}});
  const uint32_t coch = b.AddTable(league, {Tag("HCOC"), 4, 120, 0, 0, {team, {Tag("DICC"), 10, 12}}});
  const uint32_t injy = b.AddTable(league, {Tag("YJNI"), 4, 120, 0, 0, {team, player}});
  const uint32_t maet = b.AddTable(league, {Tag("MAET"), 24, 120, 0, 0,
                                            {{Tag("DIGT"), 0, 16}, {Tag("ANDT"), 16, 96}, {Tag("ANST"), 112, 40}}});
  b.SetRowsInUse(play, 2);
  b.SetField(play, 0, Tag("DIGT"), 5);
  b.SetField(play, 0, Tag("DIGP"), 40);
  b.SetField(play, 1, Tag("DIGT"), 6);
  b.SetField(play, 1, Tag("DIGP"), 41);
  for (uint32_t t : {dcht, tuni, injy}) {
    b.SetRowsInUse(t, 1);
    b.SetField(t, 0, Tag("DIGT"), 5);
    b.SetField(t, 0, Tag("DIGP"), 40);
  }
  b.SetRowsInUse(coch, 1);
  b.SetField(coch, 0, Tag("DIGT"), 5);
  b.SetField(coch, 0, Tag("DICC"), 3);
  b.SetRowsInUse(maet, 1);
  b.SetField(maet, 0, Tag("DIGT"), 5);
  b.SetText(maet, 0, Tag("ANDT"), "Ostrel State");

  for (uint32_t table : {play, dcht, tuni, coch, injy, maet}) {
    alignas(64) PPCContext c = ctx;
    c.r3 = league;
    c.r5 = LoadBE32(base + table + tdb::kTableTag);
    standin::CallHooked(c, base, 0x829E6980);
  }
  // What the copies look like: rows in use, and the last row's ids.
  for (uint32_t table : {play, dcht, tuni, coch, injy, maet}) {
    const uint16_t used = LoadBE16(base + table + tdb::kTableRowsInUse);
    const uint32_t last = used - 1;
    std::printf("teams scenario: %08X rows %u team %u player %u counted %u\n", LoadBE32(base + table),
                used, b.GetField(table, last, Tag("DIGT")),
                table == maet || table == coch ? 0 : b.GetField(table, last, Tag("DIGP")),
                table == coch ? b.GetField(table, last, Tag("DICC")) : 0);
  }
  std::printf("teams scenario: names '%s' '%s'\n", reinterpret_cast<const char*>(base + b.Row(maet, 1) + 2),
              reinterpret_cast<const char*>(base + b.Row(maet, 1) + 14));
  std::fflush(stdout);
  standin::SetBodyOverride(59, nullptr);
  standin::UseTdbEngine(false);
  ctx.r3 = 0x600D;
}
