// Opening the school pages: the host values of the school being edited are
// read from its database rows (custom initial, helmet style, logo choice,
// stadium) and kept as both the current and the saved values.
#include <cstring>

#include "mods/addon_stadiums/addon_stadiums.h"
#include "mods/champ/champ_queries.h"
#include "mods/hooks/context_copy.h"
#include "mods/hooks/guest_peek.h"
#include "mods/hooks/hook_registers.h"
#include "mods/school_page/school_page_guest.h"
#include "mods/school_page/school_page_lists.h"
#include "mods/school_page/school_rows.h"
#include "mods/school_page/stadium_options.h"
#include "mods/tdb/guest_string.h"
#include "mods/tdb/tdb_query.h"
#include "runtime/binding/call_original.h"
#include "runtime/binding/guest_hook.h"
#include "runtime/memory/guest_bytes.h"
#include "runtime/memory/guest_memory.h"

namespace {

// The style is the word's top byte, and values from 15 up count as no style: 0x0E000000 gives 14,
// 0x0F000000 gives 0.
constexpr uint32_t kHelmetStyleLimit = 0x0F000000;

// The query text is made at the first call and then reused; if that fails it is 0, and CanQuery
// refuses.
const uint32_t& StadiumQuery() {
  static const uint32_t q = tdb::MakeGuestString("select 'DIGS' into \x82 from 'MTSH' where 'ITSH' = \x82\n");
  return q;
}

// A query needs committed guest memory below the stack frame. The size comparison comes first so
// that the subtraction can't wrap below zero.
bool CanQuery(const PPCContext& ctx) {
  const uint32_t frame = mods::AlignedFrame(ctx);
  return StadiumQuery() && frame >= tdb::kQueryReserve &&
         GuestRangeCommitted(frame - tdb::kQueryReserve, tdb::kQueryReserve);
}

// The stadium option of the school's 'DIGS': one of its own three, else an addon stadium, else 0.
uint32_t StadiumOptionOfSchool(PPCContext& ctx, uint32_t record, uint32_t school) {
  if (!CanQuery(ctx)) return 0;
  const uint32_t stadium = tdb::RunTdbQuery(ctx, StadiumQuery(), {school}, 0);
  // The school's own three ids are tried first, so they win over an addon stadium with the same
  // id.
  for (uint32_t t = 0; t < 3; ++t) {
    if (mods::PeekGuestWord(record + mods::kStadiumIdsOffset + 4 * t) == stadium) return t;
  }
  mods::LoadAddonStadiums();
  const auto& addons = mods::AddonStadiums();
  for (uint32_t j = 0; j < addons.size(); ++j) {
    // Addon options follow the three own ones: the first addon stadium is option 3, the second 4.
    if (addons[j].id == stadium) return 3 + j;
  }
  return 0;
}

}  // namespace

GUEST_HOOK(SchoolSettingHook337, 0x825DB020) {
  // Taken before the body runs, since both are needed again afterwards.
  const uint32_t record = mods::HookArg(ctx, 3), school = mods::HookArg(ctx, 4);
  mods::SchoolPageState& s = mods::PageState();
  char initial[mods::kInitialLength + 1];
  // Two bits are kept, so a stored 7 counts as 3.
  s.saved_show_name = mods::ReadCustomInitial(ctx, school, initial) & 3;
  std::memcpy(s.initial, initial, sizeof initial);
  std::memcpy(s.saved_initial, initial, sizeof initial);
  // The body may overwrite the registers, so the reads after it use this copy of the context as it
  // was on entry.
  PPCContext before = ctx;
  CallOriginal<31>(ctx, base);
  // Without room for a query the word is 0, which gives helmet style 0.
  const uint32_t w = CanQuery(before) ? mods::ReadStrengthWord(before, school) : 0;
  s.helmet_style = s.saved_helmet_style = w < kHelmetStyleLimit ? w >> 24 : 0;
  s.logo = s.saved_logo = mods::ReadLogoChoice(before, school);
  if (record) {
    // Done after the body, so the record's stadium ids are read, and its option written, as the
    // body left them.
    const uint32_t t = StadiumOptionOfSchool(before, record, school);
    s.saved_stadium_option = t;
    mods::SetStadiumOption(record, t);
  }
}

GUEST_HOOK(SchoolSettingHook350, 0x825EF9A0) {
  const uint32_t record = mods::CustomSchoolRecord();
  if (mods::SchoolPageKind(mods::HookArg(ctx, 3)) == mods::kSecondSchoolPage && record) {
    mods::SchoolPageState& s = mods::PageState();
    // Current and saved choice are set together before the body runs. On another page, or without
    // a record, both keep their values.
    s.logo = s.saved_logo = mods::ReadLogoChoice(ctx, mods::PeekGuestWord(record + mods::kRecordSchool));
  }
  CallOriginal<44>(ctx, base);
}
