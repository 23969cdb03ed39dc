/*
 * Looks up a school's Show Name data and logo choice through two queries whose texts are made
 * once. Both readers first call CanQuery and return zeros if it fails. The initial comes back
 * through a scratch area below the caller's frame, the logo choice as the query's result word.
 */
#include "mods/school_page/school_rows.h"

#include <cstring>

#include "mods/hooks/context_copy.h"
#include "mods/tdb/guest_string.h"
#include "mods/tdb/tdb_query.h"
#include "runtime/memory/guest_bytes.h"
#include "runtime/memory/guest_memory.h"

namespace mods {

namespace {

constexpr uint32_t kLogoChoiceTeamBase = 1000;
constexpr uint32_t kInitialArea = 16;
constexpr uint32_t kInitialAreaBelowFrame = 128;  // within the checked reserve, above the query's frame

struct Queries {
  uint32_t initial, logo;
};
const Queries& Q() {
  static const Queries q{
      tdb::MakeGuestString("select 'XTSH' into \x82 and 'RCBT' into \x83 and 'GCBT' into \x83 and 'BCBT' into \x83 "
                           "and 'R2BT' into \x83 from 'MTSH' where 'ITSH' = \x82\n"),
      tdb::MakeGuestString("select 'AADP' into \x82 from 'INUT' where 'DIGT' = \x82 and 'OCUT' = \x82\n")};
  return q;
}

bool CanQuery(const PPCContext& ctx) {
  const uint32_t frame = AlignedFrame(ctx);
  // The size comparison comes before the subtraction, which would otherwise wrap for a low frame.
  return Q().initial && Q().logo && frame >= tdb::kQueryReserve &&
         GuestRangeCommitted(frame - tdb::kQueryReserve, tdb::kQueryReserve);
}

}  // namespace

uint32_t ReadCustomInitial(PPCContext& ctx, uint32_t school, char (&initial)[kInitialLength + 1]) {
  std::memset(initial, 0, sizeof initial);
  if (!CanQuery(ctx)) return 0;
  const uint32_t area = AlignedFrame(ctx) - kInitialAreaBelowFrame;
  // Cleared first so that a query finding no row leaves a show word of 0.
  std::memset(GuestToHost(area), 0, kInitialArea);
  // One address per selected column: the word at area, then four single characters at area + 4 to
  // area + 7.
  const uint32_t words[6] = {area, area + 4, area + 5, area + 6, area + 7, school};
  tdb::RunTdbQueryWords(ctx, Q().initial, words, 6);
  const uint32_t show = LoadBE32(GuestToHost(area));
  if (show == 3) std::memcpy(initial, GuestToHost(area + 4), kInitialLength);
  return show;
}

CustomLogoChoice ReadLogoChoice(PPCContext& ctx, uint32_t school) {
  if (!CanQuery(ctx)) return {};
  // Rows are keyed by 1000 plus the school, so school 5 is looked up as 1005.
  return DecodeLogoChoice(tdb::RunTdbQuery(ctx, Q().logo, {kLogoChoiceTeamBase + school, 0}, 0));
}

}  // namespace mods
