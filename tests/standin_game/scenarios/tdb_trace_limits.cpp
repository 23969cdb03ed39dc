// The limits of the VOSK_TDBLOG traces: one query text run with 405
// different first arguments (401 pairs are logged), 25 failing reads (20
// lines), 65 reads of 8 bytes (60 dumps) and 45 table creations (40 lines).
// Answers 0x600D.
#include <cstring>

#include "mods/tdb/tdb_layout.h"
#include "tests/standin_game/standin.h"
#include "tests/standin_game/tdb_engine.h"
#include "tests/support/tdb_builder.h"

namespace {
// r5 is the byte count, so the size a read asks for decides whether it fails: 12 answers 5, 8
// answers 0.
void FailingReader(PPCContext& ctx, uint8_t*) { ctx.r3 = ctx.r5 == 12 ? 5 : 0; }
}  // namespace

STANDIN_SCENARIO(tdb_trace_limits) {
  standin::UseTdbEngine(true);
  standin::SetBodyOverride(58, &FailingReader);
  testkit::TdbBuilder b(base, standin::kTdbRegionAddress, standin::kTdbRegionSize);
  const uint32_t league = b.AddDatabase(tdb::kLeague);
  b.AddTable(league, {tdb::Tag("MTSH"), 4, 1, 1, 0, {{tdb::Tag("ITSH"), 0, 9}}});
  const char kText[] = "select count(*) into \x82 from 'MTSH'\n";
  // sizeof counts the closing NUL, so the guest copy stays terminated.
  const uint32_t text = b.Allocate(sizeof(kText));
  std::memcpy(base + text, kText, sizeof(kText));
  const uint32_t outputs = b.Allocate(4 * 405);
  for (uint32_t i = 0; i < 405; ++i) {
    ctx.r3 = ctx.r4 = ctx.r5 = 0;
    ctx.r6 = text;
    // The text stays the same while r7 moves on one word per pass, from outputs to outputs + 1616,
    // which makes 405 distinct pairs.
    ctx.r7 = outputs + 4 * i;
    standin::CallHooked(ctx, base, 0x829EA468);
  }
  const uint32_t buffer = b.Allocate(16);
  // The 25 failing reads come first, then the 65 that succeed; 16 bytes of buffer hold either
  // size.
  for (uint32_t count : {12u, 8u}) {
    for (int i = 0; i < (count == 12 ? 25 : 65); ++i) {
      ctx.r3 = buffer;
      ctx.r4 = buffer;
      ctx.r5 = count;
      standin::CallHooked(ctx, base, 0x829DA8C8);
    }
  }
  for (int i = 0; i < 45; ++i) {
    ctx.r3 = league;
    ctx.r4 = buffer;
    ctx.r5 = tdb::kTeamTable;
    ctx.r22 = buffer;
    standin::CallHooked(ctx, base, 0x829E6980);
  }
  standin::UseTdbEngine(false);
  standin::SetBodyOverride(58, nullptr);
  // No call's result is checked above, so this answer only says that the loops ran through.
  ctx.r3 = 0x600D;
}
