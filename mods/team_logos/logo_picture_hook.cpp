// LogoPictureHook: after the game sets up a team's look from its school's
// data, a high school gets the modifications' choices: the custom initial on
// the jersey (for the week set-up's call), the helmet of another uniform
// style in the team's colours, and its logo picture and logo switches.
#include <cstring>

#include "mods/champ/champ_queries.h"
#include "mods/hooks/context_copy.h"
#include "mods/hooks/guest_peek.h"
#include "mods/hooks/guest_text_object.h"
#include "mods/hooks/hook_registers.h"
#include "mods/school_page/option_texts.h"
#include "mods/school_page/school_page_guest.h"
#include "mods/school_page/school_rows.h"
#include "mods/team_logos/logo_pictures.h"
#include "mods/team_logos/team_logo_update.h"
#include "mods/team_logos/uniform_rows.h"
#include "runtime/binding/call_original.h"
#include "runtime/binding/guest_hook.h"
#include "runtime/kernel/threads/guest_call.h"
#include "runtime/memory/guest_memory.h"

namespace {

constexpr uint32_t kWeekSetupCaller = 0x82391C78;  // the week set-up: the jersey text comes first
constexpr uint32_t kPagePreviewCaller = 0x825EFD6C;  // the page's own preview: the game's look only
constexpr uint32_t kJerseyTextFunction = 0x8237F958;
constexpr uint32_t kUniformDatabaseWord = 0x832A86EC;  // tag of the database holding the uniform styles
constexpr uint32_t kInitialBelowFrame = 80, kObjectBelowFrame = 96;
constexpr uint32_t kHelmetStyleLimit = 0x0EFFFFFF;
constexpr uint32_t kColourIndex1 = 0x480, kColourIndex2 = 0x484;
constexpr uint32_t kColourTable1 = 4, kColourTable2 = 8;
constexpr uint32_t kColourEntryBytes = 20, kColourInEntry = 16;

// The custom initial on the jersey, through the game's jersey-text function.
void ShowCustomInitial(PPCContext& ctx) {
  char initial[mods::kInitialLength + 1];
  if (mods::ReadCustomInitial(ctx, mods::HookArg(ctx, 6), initial) != 3) return;
  const uint32_t s = mods::AlignedFrame(ctx);
  if (s < kObjectBelowFrame || !GuestRangeCommitted(s - kObjectBelowFrame, kObjectBelowFrame)) return;
  const uint32_t text = s - kInitialBelowFrame, object = s - kObjectBelowFrame;
  std::memcpy(GuestToHost(text), initial, sizeof initial);
  mods::WriteGuestTextObject(object, text, static_cast<uint32_t>(std::strlen(initial)));
  GuestCall(ctx, kJerseyTextFunction, {mods::HookArg(ctx, 3), object, mods::HookArg(ctx, 5)});
}

bool EditedSchool(uint32_t school) {
  const uint32_t record = mods::CustomSchoolRecord();
  return record != 0 && mods::PeekGuestWord(record + mods::kRecordSchool) == school;
}

uint32_t HelmetStyleOf(PPCContext& ctx, uint32_t school) {
  if (EditedSchool(school)) return mods::PageState().helmet_style;
  const uint32_t w = mods::ReadStrengthWord(ctx, school);
  return w > kHelmetStyleLimit ? 0 : w >> 24;
}

// A team colour of the presentation object: entry `index` of the colour
// table that the word at object + table points to.
uint32_t TeamColour(uint32_t object, uint32_t table, uint32_t index_offset) {
  const uint32_t entries = mods::PeekGuestWord(mods::PeekGuestWord(object + table));
  return mods::PeekGuestWord(entries + kColourEntryBytes * mods::PeekGuestWord(object + index_offset) + kColourInEntry);
}

// The helmet of uniform style `style` on the team, its colour words in the
// team's own colours.
void CopyHelmet(PPCContext& ctx, uint32_t style, uint32_t school) {
  const uint32_t object = mods::HookArg(ctx, 3), db = mods::HookArg(ctx, 4), team = mods::HookArg(ctx, 5);
  const uint32_t colours[2] = {TeamColour(object, kColourTable1, kColourIndex1),
                               TeamColour(object, kColourTable2, kColourIndex2)};
  const uint32_t styles_db = mods::PeekGuestWord(kUniformDatabaseWord);
  for (uint32_t field : mods::HelmetFieldTags) {
    uint32_t v = mods::ReadUniformStyleField(ctx, styles_db, field, style);
    const uint32_t which = (v >> 24) & 3;
    if (which == 1 || which == 2) v = (colours[which - 1] & 0xFFFFFFu) | which << 24;
    mods::WriteSchoolUniformField(ctx, db, field, v, team, school);
  }
}

}  // namespace

GUEST_HOOK(LogoPictureHook, 0x8235FBA8) {
  if (mods::HookLr(ctx) == kWeekSetupCaller) ShowCustomInitial(ctx);
  alignas(64) PPCContext before = ctx;
  CallOriginal<12>(ctx, base);
  if (mods::HookLr(before) == kPagePreviewCaller) return;
  const uint32_t school = mods::HookArg(before, 6);
  mods::HighSchoolGame.exchange(school < mods::kSchools ? 1 : 0);
  if (school >= mods::kSchools) return;
  const uint32_t d = HelmetStyleOf(before, school);
  if (d != 0 && d <= mods::HelmetStyleUniforms.size()) CopyHelmet(before, mods::HelmetStyleUniforms[d - 1], school);
  const mods::CustomLogoChoice choice = EditedSchool(school) ? mods::PageState().logo : mods::ReadLogoChoice(before, school);
  mods::UpdateTeamLogo(before, mods::HookArg(before, 4), mods::HookArg(before, 5), choice);
}
