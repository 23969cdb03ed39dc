/*
 * Reads and writes single fields of 'INUT' by running prepared query texts through the table
 * engine. The texts are placed in guest memory once, on first use, and each call passes its words
 * in the order of the marks in the text. The calls borrow guest stack below the caller's frame and
 * do nothing, or answer 0, when the text or that stack is not available.
 */
#include "mods/team_logos/uniform_rows.h"

#include "mods/hooks/context_copy.h"
#include "mods/tdb/guest_string.h"
#include "mods/tdb/tdb_layout.h"
#include "mods/tdb/tdb_query.h"
#include "runtime/memory/guest_bytes.h"
#include "runtime/memory/guest_memory.h"

namespace mods {

namespace {

constexpr uint32_t kTeamUpdateReserve = 512;

struct Queries {
  uint32_t style_field = tdb::MakeGuestString("use \x8D select \x8D into \x85 from 'INUT' where 'DIFU' = \x85\n");
  // Five marks, filled in order by database, field, value, team and school; a changed text needs
  // its word array changed with it.
  uint32_t school_field =
      tdb::MakeGuestString("use \x8D update 'INUT' set \x8D = \x85 where 'DIGT' = \x85 and 'OCUT' = \x85\n");
  uint32_t team_field = tdb::MakeGuestString("use \x8D update 'INUT' set \x8D = \x85 where 'DIGT' = \x85\n");
};
const Queries& Q() {
  static const Queries q;
  return q;
}

bool HasStack(const PPCContext& ctx, uint32_t reserve) {
  const uint32_t frame = AlignedFrame(ctx);
  // The first test keeps the subtraction from wrapping: a frame at 0x100 less 512 would give
  // 0xFFFFFF00.
  return frame >= reserve && GuestRangeCommitted(frame - reserve, reserve);
}

}  // namespace

const std::array<uint32_t, 8> HelmetFieldTags = {tdb::Tag("BOHC"), tdb::Tag("FOHC"), tdb::Tag("COHC"), tdb::Tag("CNOH"),
                                                 tdb::Tag("ACPC"), tdb::Tag("CCPC"), tdb::Tag("TOHC"), tdb::Tag("EOHC")};
const std::array<uint32_t, 4> HelmetLogoTags = {tdb::Tag("OLOH"), tdb::Tag("TLOH"), tdb::Tag("OLTH"), tdb::Tag("TLTH")};
const std::array<uint32_t, 4> ShoulderLogoTags = {tdb::Tag("ALOJ"), tdb::Tag("ALTJ"), tdb::Tag("ALRJ"), tdb::Tag("ALFJ")};

uint32_t ReadUniformStyleField(PPCContext& ctx, uint32_t db, uint32_t field, uint32_t style) {
  if (Q().style_field == 0 || !HasStack(ctx, tdb::kQueryReserve)) return 0;
  const uint32_t out = AlignedFrame(ctx) - tdb::kResultWordOffset;
  // Cleared first, so that a query that finds no row reads back as 0.
  StoreBE32(GuestToHost(out), 0);
  const uint32_t words[4] = {db, field, out, style};
  tdb::RunTdbQueryWords(ctx, Q().style_field, words, 4);
  return LoadBE32(GuestToHost(out));
}

void WriteSchoolUniformField(PPCContext& ctx, uint32_t db, uint32_t field, uint32_t value, uint32_t team,
                             uint32_t school) {
  if (Q().school_field == 0 || !HasStack(ctx, tdb::kQueryReserve)) return;
  const uint32_t words[5] = {db, field, value, team, school};
  tdb::RunTdbQueryWords(ctx, Q().school_field, words, 5);
}

void WriteTeamUniformField(PPCContext& ctx, uint32_t db, uint32_t field, uint32_t value, uint32_t team) {
  if (Q().team_field == 0 || !HasStack(ctx, kTeamUpdateReserve)) return;
  const uint32_t words[4] = {db, field, value, team};
  // The reserve passed here must be the one HasStack checked.
  tdb::RunTdbQueryWords(ctx, Q().team_field, words, 4, kTeamUpdateReserve);
}

}  // namespace mods
