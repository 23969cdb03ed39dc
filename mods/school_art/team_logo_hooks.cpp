// The hooks that make the game show the teams' logo pictures of
// `TeamLogoMap`. 379: the logo field 'LGLT' of a team's row answers its
// picture number. 496: a team with a midfield logo gets its picture's
// texture at midfield. 494: while the settings page shows the logo items 16
// and 17 of a custom school, the game's element at r4 + 816 reads 6 for the
// duration of the game's body.
#include <optional>

#include "mods/hooks/guest_peek.h"
#include "mods/hooks/hook_registers.h"
#include "mods/school_page/school_page_guest.h"
#include "mods/team_logos/logo_pictures.h"
#include "runtime/kernel/threads/guest_call.h"
#include "runtime/binding/call_original.h"
#include "runtime/binding/guest_hook.h"
#include "runtime/memory/guest_bytes.h"
#include "runtime/memory/guest_memory.h"

namespace {

constexpr uint32_t kLogoElementOffset = 816, kLogoElementValue = 6;
constexpr uint32_t kLogoSetting = 16, kLogoColourSetting = 17;
constexpr uint32_t kLogoFieldTag = 0x4C474C54;  // 'LGLT' of the table 'MAET'
constexpr uint32_t kMidfieldOwnerWord = 0x832FABCC, kMidfieldCaller = 0x825291E8;
constexpr uint32_t kMidfieldTeamOffset = 168;  // in the caller's frame
constexpr uint32_t kLogoTextureFunction = 0x82526930;

std::optional<mods::TeamLogo> TeamLogoOf(uint32_t team) {
  std::lock_guard<std::mutex> hold(mods::TeamLogoMapMutex());
  const auto it = mods::TeamLogoMap().find(team);
  if (it == mods::TeamLogoMap().end()) return std::nullopt;
  return it->second;
}

}  // namespace

GUEST_HOOK(TeamLogoHook379, 0x8304E9B0) {
  const uint32_t tag = mods::HookArg(ctx, 3);
  const uint32_t result = mods::HookArg(ctx, 4);
  const uint32_t team = mods::HookArg(ctx, 5);
  CallOriginal<70>(ctx, base);
  if (result == 0 || tag != kLogoFieldTag || !GuestRangeCommitted(result, 4)) return;
  if (const std::optional<mods::TeamLogo> logo = TeamLogoOf(team))
    StoreBE32(GuestToHost(result), logo->picture);
}

GUEST_HOOK(TeamLogoHook496, 0x882FB930) {
  const uint32_t owner = mods::PeekGuestWord(kMidfieldOwnerWord);
  if (owner == 0 || mods::HookLr(ctx) != kMidfieldCaller) return CallOriginal<187>(ctx, base);
  const uint32_t team = mods::PeekGuestWord(mods::HookSp(ctx) + kMidfieldTeamOffset);
  const std::optional<mods::TeamLogo> logo = TeamLogoOf(team);
  if (!logo || logo->midfield == 0 || logo->picture == 0) return CallOriginal<187>(ctx, base);
  ctx.r3 = GuestCall(ctx, kLogoTextureFunction, {mods::HookArg(ctx, 3), owner, 0, logo->picture});
}

GUEST_HOOK(TeamLogoHook494, 0x881957D0) {
  const uint32_t setting = mods::PageState().current_setting;
  const uint32_t element = mods::HookArg(ctx, 4) + kLogoElementOffset;
  if (mods::CustomSchoolRecord() == 0 || (setting != kLogoSetting && setting != kLogoColourSetting) ||
      !GuestRangeCommitted(element, 4)) {
    return CallOriginal<185>(ctx, base);
  }
  const uint32_t saved = LoadBE32(GuestToHost(element));
  StoreBE32(GuestToHost(element), kLogoElementValue);
  CallOriginal<185>(ctx, base);
  StoreBE32(GuestToHost(element), saved);
}
