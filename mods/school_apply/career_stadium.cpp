/*
 * Puts the addon stadium chosen for a school into the career table 'DATS' by running the game's
 * own query language from host code. The choice in the school's record becomes a stadium id, which
 * must match an entry of the loaded addon list. A stadium that already has a row is left as it is.
 * Otherwise a row is inserted, if need be in place of an unused addon stadium's, and the entry's
 * fields are then written to it one query at a time.
 */
#include "mods/school_apply/career_stadium.h"

#include <bit>
#include <cmath>
#include <vector>

#include "mods/addon_stadiums/addon_stadiums.h"
#include "mods/hooks/guest_peek.h"
#include "mods/school_page/school_page_guest.h"
#include "mods/school_page/stadium_options.h"
#include "mods/tdb/guest_string.h"
#include "mods/tdb/tdb_query.h"
#include "runtime/log/log.h"

namespace mods {

namespace {

constexpr uint32_t kNoRow = 0xFFFFFFFFu;
constexpr uint32_t kFirstAddonChoice = 4, kOwnStadiums = 3;

struct Queries {
  uint32_t picture = tdb::MakeGuestString("select 'DIUS' into \x82 from 'DATS' where 'DIGS' = \x85\n");
  uint32_t school_there = tdb::MakeGuestString("select 'ITSH' into \x82 from 'MTSH' where 'DIGS' = \x85\n");
  uint32_t insert = tdb::MakeGuestString("insert into 'DATS' set 'DIGS' = \x85\n");
  uint32_t remove = tdb::MakeGuestString("delete from 'DATS' where 'DIGS' = \x85\n");
  bool made() const { return picture && school_there && insert && remove; }
};
// Built on the first call and kept for the rest of the run, so the guest strings are made once;
// made() tells whether all four were.
const Queries& Q() {
  static const Queries q;
  return q;
}

bool InCareer(PPCContext& ctx, uint32_t id) { return tdb::RunTdbQuery(ctx, Q().picture, {id}, kNoRow) != kNoRow; }
bool UsedBySchool(PPCContext& ctx, uint32_t id) {
  return tdb::RunTdbQuery(ctx, Q().school_there, {id}, kNoRow) != kNoRow;
}
void RunWithId(PPCContext& ctx, uint32_t text, uint32_t id) {
  const uint32_t words[1] = {id};
  tdb::RunTdbQueryWords(ctx, text, words, 1);
}

// A number field's value as the game's integer place takes it.
uint32_t Truncated(double v) {
  // Written as a negated range test so that NaN, which fails both comparisons, also gives 0.
  if (!(v > -2147483648.0 && v < 4294967296.0)) return 0;
  // The step through int64_t keeps negatives defined: -1.5 becomes -1, then 0xFFFFFFFF.
  return static_cast<uint32_t>(static_cast<int64_t>(v));
}

uint64_t FieldValue(const StadiumField& f) {
  // A text travels as its guest address, an 'f' field as the bits of its double (1.0 is
  // 0x3FF0000000000000), anything else as a whole number.
  if (f.type == 's') return f.text;
  if (f.type == 'f') return std::bit_cast<uint64_t>(f.number);
  return Truncated(f.number);
}

}  // namespace

void AddChosenStadiumToCareer(PPCContext& ctx, uint32_t record) {
  if (record == 0 || PeekGuestWord(record + kStadiumChoiceOffset) < kFirstAddonChoice || !Q().made()) return;
  const uint32_t option = StadiumOptionOfRecord(record);
  LoadAddonStadiums();
  const std::vector<AddonStadium>& list = AddonStadiums();
  if (list.empty()) return;
  // Options 0 to 2 take their id from the record itself; option 3 is list[0], option 4 list[1],
  // and one past the list gives 0.
  const uint32_t chosen = option < kOwnStadiums ? PeekGuestWord(record + kStadiumIdsOffset + 4 * option)
                          : option - kOwnStadiums < list.size() ? list[option - kOwnStadiums].id
                                                                : 0;
  const AddonStadium* stadium = nullptr;
  for (const AddonStadium& s : list)
    if (s.id == chosen) stadium = &s;  // of several, the last
  if (stadium == nullptr) return;
  if (InCareer(ctx, chosen)) return;
  if (!InCareer(ctx, kBaseStadiumPicture)) return;

  RunWithId(ctx, Q().insert, chosen);
  for (const AddonStadium& x : list) {
    // Tested again before each candidate, so rows stop being given up as soon as the insert has
    // taken hold.
    if (InCareer(ctx, chosen)) break;
    // A full table: an addon stadium that no school plays in gives up its row.
    if (InCareer(ctx, x.id) && !UsedBySchool(ctx, x.id)) {
      RunWithId(ctx, Q().remove, x.id);
      RunWithId(ctx, Q().insert, chosen);
    }
  }
  for (const StadiumField& f : stadium->fields) {
    // A text the loader had no room for is no address to hand the game.
    if (f.query == 0 || (f.type == 's' && f.text == 0)) continue;
    const uint64_t words[2] = {FieldValue(f), chosen};
    tdb::RunTdbQueryWideWords(ctx, f.query, words, 2);
  }
  Log("game mods: stadium %u %s", chosen, InCareer(ctx, chosen) ? "added to the career" : "has no room in the career");
}

}  // namespace mods
