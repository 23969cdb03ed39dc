// ApplySchoolHook: the game writes a saved school page's school into the
// career; around that the host's own choices are written too. Before the
// game's body: the CHAMP rule, the Show Name and the custom initial (custom
// school page only), and an addon stadium. After it: the helmet style in the
// school's strength word and the logo choice in its uniform row; after the
// custom school page the week's teams are dressed again so the change shows.
#include <cstring>

#include "mods/champ/champ_queries.h"
#include "mods/champ/strength_word.h"
#include "mods/hooks/context_copy.h"
#include "mods/hooks/guest_peek.h"
#include "mods/hooks/hook_registers.h"
#include "mods/school_apply/career_stadium.h"
#include "mods/school_apply/logo_word.h"
#include "mods/school_page/school_page_guest.h"
#include "mods/school_page/school_page_lists.h"
#include "mods/school_page/settings_item_list.h"
#include "mods/tdb/guest_string.h"
#include "mods/tdb/tdb_query.h"
#include "mods/week_teams/refresh_week_teams.h"
#include "runtime/binding/call_original.h"
#include "runtime/binding/guest_hook.h"
#include "runtime/log/log.h"
#include "runtime/memory/guest_memory.h"

namespace {

constexpr uint32_t kNoSchool = 0xFFFFFFFFu;
constexpr uint32_t kUniformTeamBase = 1000;  // a school's uniform row has 'DIGT' = 1000 + school, 'OCUT' = 0
constexpr uint32_t kCustomInitialShowName = 3;

struct Queries {
  uint32_t show_name = tdb::MakeGuestString("update 'MTSH' set 'XTSH' = \x82 where 'ITSH' = \x82\n");
  uint32_t initial = tdb::MakeGuestString(
      "update 'MTSH' set 'RCBT' = \x83 and 'GCBT' = \x83 and 'BCBT' = \x83 and 'R2BT' = \x83 where 'ITSH' = \x82\n");
  uint32_t uniform_rows = tdb::MakeGuestString(
      "select count(*) into \x82 from 'INUT' where 'DIGT' = \x82 and 'OCUT' = \x82\n");
  uint32_t insert_logo = tdb::MakeGuestString(
      "insert into 'INUT' set 'DIGT' = \x82 and 'OCUT' = \x82 and 'AADP' = \x82\n");
  uint32_t update_logo = tdb::MakeGuestString(
      "update 'INUT' set 'AADP' = \x82 where 'DIGT' = \x82 and 'OCUT' = \x82\n");
  bool made() const { return show_name && initial && uniform_rows && insert_logo && update_logo; }
};
const Queries& Q() {
  static const Queries q;
  return q;
}

// Host-built queries need committed stack below the caller's frame.
bool CanQuery(const PPCContext& ctx) {
  const uint32_t frame = mods::AlignedFrame(ctx);
  return Q().made() && frame >= tdb::kQueryReserve &&
         GuestRangeCommitted(frame - tdb::kQueryReserve, tdb::kQueryReserve);
}

void WriteShowName(PPCContext& ctx, uint32_t record, uint32_t school) {
  const uint32_t show_name = mods::PeekGuestWord(record + mods::kRecordShowName) & 3;
  const uint32_t words[2] = {show_name, school};
  tdb::RunTdbQueryWords(ctx, Q().show_name, words, 2);
  if (show_name != kCustomInitialShowName) return;
  const char* initial = mods::PageState().initial;
  uint32_t letters[5] = {0, 0, 0, 0, school};
  for (uint32_t i = 0; i < mods::kInitialLength && initial[i] != 0; ++i) letters[i] = static_cast<uint8_t>(initial[i]);
  tdb::RunTdbQueryWords(ctx, Q().initial, letters, 5);
}

void WriteHelmetAndLogo(PPCContext& ctx, uint32_t school) {
  const mods::StrengthWord w = mods::ReadStrengthWord(ctx, school);
  mods::WriteStrengthWord(ctx, school, (w & 0xFFFFFF) | mods::PageState().helmet_style << 24);
  const uint32_t logo = mods::EncodeLogoChoice(mods::PageState().logo);
  const uint32_t team = kUniformTeamBase + school;
  if (tdb::RunTdbQuery(ctx, Q().uniform_rows, {team, 0}, 0) == 0) {
    if (logo != 0) {
      const uint32_t words[3] = {team, 0, logo};
      tdb::RunTdbQueryWords(ctx, Q().insert_logo, words, 3);
    }
  } else {
    const uint32_t words[3] = {logo, team, 0};
    tdb::RunTdbQueryWords(ctx, Q().update_logo, words, 3);
  }
  Log("game mods: logo of school %u: %08X", school, logo);
}

}  // namespace

GUEST_HOOK(ApplySchoolHook, 0x825D7020) {
  const uint32_t page = mods::HookArg(ctx, 3);
  const uint32_t kind = mods::SchoolPageKind(page), record = mods::CustomSchoolRecord();
  const bool school_page = kind == mods::kCustomSchoolPage || kind == mods::kSecondSchoolPage;
  const bool queries = CanQuery(ctx);
  const uint32_t school = record ? mods::PeekGuestWord(record + mods::kRecordSchool) : kNoSchool;
  if (record != 0 && kind == mods::kCustomSchoolPage && queries) {
    // Only one CHAMP school stays.
    if (mods::DecodeStrength(mods::PeekGuestWord(record + mods::kRecordStrength)).Champ()) {
      mods::DemoteOtherChamps(ctx, school);
    }
    if (!mods::PageLocked(page)) WriteShowName(ctx, record, school);
  }
  alignas(64) PPCContext copy;
  std::memcpy(static_cast<void*>(&copy), &ctx, sizeof(PPCContext));
  if (record != 0 && school_page && queries) mods::AddChosenStadiumToCareer(copy, record);
  const uint32_t saved = record != 0 && school_page ? school : kNoSchool;

  CallOriginal<28>(ctx, base);

  if (saved < mods::kSchools && queries) WriteHelmetAndLogo(copy, saved);
  if (kind == mods::kCustomSchoolPage) mods::RefreshWeekTeams(copy, "an opponent was saved");
}
