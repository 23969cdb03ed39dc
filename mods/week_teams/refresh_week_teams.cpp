/*
 * Runs the game's week set-up again and then repeats the dressing of the week's school with values
 * queried from the MTSH table. RefreshWeekTeams clears the week ids, calls the set-up, and takes
 * the school and team that SchoolNameHook324 noted during that call. DressWeekSchool passes
 * colours, uniform and jersey text to the game's own functions. All guest data lives in a small
 * area below the caller's frame, with the calls and queries running further down the stack. The
 * player's team logo is updated last, whether or not a school was dressed.
 */
#include "mods/week_teams/refresh_week_teams.h"

#include <cstring>

#include "mods/champ/champ_queries.h"
#include "mods/hooks/context_copy.h"
#include "mods/hooks/guest_peek.h"
#include "mods/hooks/guest_text_object.h"
#include "mods/hooks/rate_limit.h"
#include "mods/school_page/school_page_guest.h"
#include "mods/school_page/school_rows.h"
#include "mods/team_logos/team_logo_update.h"
#include "mods/tdb/guest_string.h"
#include "mods/tdb/tdb_query.h"
#include "mods/week_teams/week_ids.h"
#include "runtime/kernel/threads/guest_call.h"
#include "runtime/log/log.h"
#include "runtime/memory/guest_bytes.h"
#include "runtime/memory/guest_memory.h"

namespace mods {

namespace {

constexpr uint32_t kWeekSetup = 0x82391A38;
constexpr uint32_t kResetLook = 0x82376C70, kSetUniform = 0x82376D68;
constexpr uint32_t kTextObject = 0x822596F8, kJerseyText = 0x8237F958, kTeamLook = 0x8235FBA8;
constexpr uint32_t kDefaultJerseyText = 0x820017CE;
constexpr uint32_t kColourIndexWords = 0x484;  // and + 4: the first and second colour index
constexpr uint32_t kPresentation = 4;
constexpr uint32_t kMaxTeam = 1023;

// Below the caller's frame s: the area the refresh keeps its guest data in,
// from s - 512 up (the select's outputs, then the jersey text object and the
// custom initial), and everything it runs from s - 1536 down, so that no
// frame of a guest call or query reaches the area.
constexpr uint32_t kAreaBelowFrame = 512, kOutputBytes = 128;
// The four words take bytes 0 to 15, the nickname starts at 16 and the name at 48; the text object
// follows at 128 and the custom initial at 144, so the area is 160 bytes long.
constexpr uint32_t kNicknameAt = 16, kNameAt = 48;  // in the outputs; the words first
constexpr uint32_t kObjectAt = kOutputBytes, kInitialAt = kOutputBytes + 16;
constexpr uint32_t kAreaBytes = kInitialAt + 16;
constexpr uint32_t kWorkBelowFrame = 1536;
// 1536 + 1024 = 2560 bytes, all of which must be committed before anything is written.
constexpr uint32_t kStackNeeded = kWorkBelowFrame + 1024;  // the work frame and the queries run from it

static_assert(kAreaBytes <= kAreaBelowFrame, "the area ends below the caller's frame");

struct Queries {
  uint32_t dressing = tdb::MakeGuestString(
      "select 'PTSH' into \x82 and 'STSH' into \x82 and 'UTSH' into \x82 and 'XTSH' into \x82 and 'CNMT' into \x88 "
      "and 'CTSH' into \x88 from 'MTSH' where 'ITSH' = \x82\n");
  uint32_t team = tdb::MakeGuestString("select 'DIGT' into \x82 from 'MTSH' where 'ITSH' = \x82\n");
};
// The query strings are made on the first call and kept; one that could not be made is 0, and its
// user skips the query.
const Queries& Q() {
  static const Queries q;
  return q;
}

RateLimitedCounter g_lines;

// The jersey text object of the week's school in the area.
void MakeJerseyText(PPCContext& work, uint32_t area, uint32_t show_name, uint32_t school) {
  const uint32_t object = area + kObjectAt;
  std::memset(GuestToHost(object), 0, kGuestTextObjectBytes);
  // 0 picks the default text, 1 the school's name, 2 its nickname; anything higher takes the
  // custom initial below.
  if (show_name <= 2) {
    const uint32_t texts[3] = {kDefaultJerseyText, area + kNameAt, area + kNicknameAt};
    GuestCall(work, kTextObject, {object, texts[show_name]});
    return;
  }
  char initial[kInitialLength + 1];
  ReadCustomInitial(work, school, initial);
  const uint32_t text = area + kInitialAt;
  // The object refers to its text by guest address, so the initial is moved from the host array
  // into the area, which stays in place until the game has used it.
  std::memcpy(GuestToHost(text), initial, sizeof initial);
  WriteGuestTextObject(object, text, static_cast<uint32_t>(std::strlen(initial)));
}

void DressWeekSchool(PPCContext& ctx, PPCContext& work, uint32_t career, uint32_t school, uint32_t team) {
  if (Q().dressing == 0) return;
  const uint32_t area = AlignedFrame(ctx) - kAreaBelowFrame;
  // Outputs the query doesn't fill read as 0 or as empty text instead of old stack contents.
  std::memset(GuestToHost(area), 0, kAreaBytes);
  // The order follows the placeholders in the query: six outputs, then the school to look up.
  const uint32_t words[7] = {area, area + 4, area + 8, area + 12, area + kNicknameAt, area + kNameAt, school};
  tdb::RunTdbQueryWords(ctx, Q().dressing, words, 7, kWorkBelowFrame);
  const uint32_t colour1 = LoadBE32(GuestToHost(area)), colour2 = LoadBE32(GuestToHost(area + 4));
  const uint32_t uniform = LoadBE32(GuestToHost(area + 8)), show_name = LoadBE32(GuestToHost(area + 12));
  const uint32_t look = career + kPresentation;
  GuestCall(work, kResetLook, {look});
  if (GuestRangeCommitted(career + kColourIndexWords, 8)) {
    StoreBE32(GuestToHost(career + kColourIndexWords), colour1);
    StoreBE32(GuestToHost(career + kColourIndexWords + 4), colour2);
  }
  GuestCall(work, kSetUniform, {look, uniform, team, school});
  MakeJerseyText(work, area, show_name, school);
  GuestCall(work, kJerseyText, {look, area + kObjectAt, team});
  GuestCall(work, kTeamLook, {look, 0, team, school});
}

}  // namespace

void RefreshWeekTeams(PPCContext& ctx, const char* reason) {
  const uint32_t career = PeekGuestWord(kCareerWord);
  if (career == 0) return;
  const uint32_t s = AlignedFrame(ctx);
  // The first test keeps the subtraction from wrapping below zero.
  if (s < kStackNeeded || !GuestRangeCommitted(s - kStackNeeded, kStackNeeded)) return;
  alignas(64) PPCContext work;
  CopyContextBelow(ctx, kWorkBelowFrame, work);
  // If the set-up never makes its school name call, the ids stay at -1 and the dressing below is
  // skipped rather than done for last time's school.
  SetWeekIds(-1, -1);
  GuestCall(work, kWeekSetup, {career});
  const int32_t school = WeekSchool(), team = WeekTeam();
  if (school >= 0 && static_cast<uint32_t>(school) < kSchools && team >= 0 && static_cast<uint32_t>(team) <= kMaxTeam) {
    DressWeekSchool(ctx, work, career, static_cast<uint32_t>(school), static_cast<uint32_t>(team));
  }
  // Row 0 is the player's own school. The fallback 0xFFFFFFFF is above kMaxTeam, so a failed query
  // also skips the logo.
  const uint32_t player_team = Q().team ? tdb::RunTdbQuery(ctx, Q().team, {0}, 0xFFFFFFFFu) : 0xFFFFFFFFu;
  if (player_team <= kMaxTeam) UpdateTeamLogo(ctx, 0, player_team, ReadLogoChoice(ctx, 0));
  if (g_lines.Allow(40)) {
    Log("game mods: the week's teams again (%s): school %d in team %d, the player's team %u", reason,
        static_cast<int>(WeekSchool()), static_cast<int>(WeekTeam()), player_team);
  }
}

}  // namespace mods
