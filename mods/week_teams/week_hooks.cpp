// The hooks around the week's game: a game's start redoes the week's
// dressing and hands the game the opponent's strength; the week set-up's
// school name call tells which school and team it dresses; two call sites of
// the game get a narrower value.
#include <array>

#include "mods/champ/champ_queries.h"
#include "mods/champ/champ_state.h"
#include "mods/hooks/guest_peek.h"
#include "mods/hooks/hook_registers.h"
#include "mods/school_names/long_school_names.h"
#include "mods/week_teams/refresh_week_teams.h"
#include "mods/week_teams/week_ids.h"
#include "runtime/binding/call_original.h"
#include "runtime/binding/guest_hook.h"
#include "runtime/memory/guest_memory.h"

namespace {

constexpr uint32_t kGameStartCaller = 0x8308E708;
constexpr uint32_t kWeekWordInFrame = 84;
constexpr uint32_t kFirstPlayoffWeek = 12, kLastPlayoffWeek = 15;
// The playoff games of week w are the ids from entry w - 12 up to entry w - 11.
constexpr std::array<uint32_t, 5> PlayoffWeekGames = {12, 20, 24, 26, 27};
constexpr uint32_t kWeekSetupCaller = 0x82391CD8;
constexpr uint32_t kStyleCallers[] = {0x825D7128, 0x825D711C};
constexpr uint32_t kFlagCaller = 0x82385184, kFlagOffset = 22;

// The player's playoff opponent in week w, 0 when there is none.
uint32_t PlayoffOpponent(PPCContext& ctx, uint32_t week) {
  if (week < kFirstPlayoffWeek || week > kLastPlayoffWeek) return 0;
  for (uint32_t g = PlayoffWeekGames[week - kFirstPlayoffWeek]; g < PlayoffWeekGames[week - kFirstPlayoffWeek + 1]; ++g) {
    const uint32_t home = static_cast<uint32_t>(mods::GameSide(ctx, g, 0));
    const uint32_t away = static_cast<uint32_t>(mods::GameSide(ctx, g, 1));
    if (home == 0 && away < mods::kSchools) return away;
    if (away == 0 && home < mods::kSchools) return home;
  }
  return 0;
}

}  // namespace

GUEST_HOOK(GameStartHook, 0x8307C090) {
  if (mods::HookLr(ctx) != kGameStartCaller) return CallOriginal<73>(ctx, base);
  mods::RefreshWeekTeams(ctx, "a game starts");
  const uint32_t week = mods::PeekGuestWord(mods::HookSp(ctx) + kWeekWordInFrame);
  const uint32_t opponent = PlayoffOpponent(ctx, week);
  const uint32_t given = static_cast<uint32_t>(ctx.r3);
  const uint32_t strength = opponent != 0 ? mods::ReadStrengthWordOr(ctx, opponent, given) : given;
  mods::GameOpponentStrength = strength;
  ctx.r3 = strength & 0xFF;
  CallOriginal<73>(ctx, base);
}

GUEST_HOOK(SchoolNameHook324, 0x82384F88) {
  const uint32_t school = mods::HookArg(ctx, 4), team = mods::HookArg(ctx, 5);
  if (mods::HookLr(ctx) == kWeekSetupCaller) mods::SetWeekIds(static_cast<int32_t>(school), static_cast<int32_t>(team));
  mods::LoadLongSchoolName(ctx, school);
  CallOriginal<17>(ctx, base);
}

GUEST_HOOK(GameHook316, 0x8235C788) {
  const uint32_t lr = mods::HookLr(ctx);
  CallOriginal<9>(ctx, base);
  for (uint32_t caller : kStyleCallers) {
    if (lr == caller) ctx.r3 &= 0xFF;
  }
}

GUEST_HOOK(GameHook318, 0x8235CC40) {
  const uint32_t object = mods::HookArg(ctx, 3);
  if (mods::HookLr(ctx) == kFlagCaller && GuestRangeCommitted(object + kFlagOffset, 1)) {
    GuestToHost(object + kFlagOffset)[0] = 0;
  }
  CallOriginal<11>(ctx, base);
}
