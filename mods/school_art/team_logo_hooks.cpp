// The team logo hooks of the second module. 494: while the settings page
// shows the logo items 16 and 17 of a custom school, the game's element at
// r4 + 816 reads 6 for the duration of the game's body.
#include "mods/hooks/hook_registers.h"
#include "mods/school_page/school_page_guest.h"
#include "runtime/binding/call_original.h"
#include "runtime/binding/guest_hook.h"
#include "runtime/memory/guest_bytes.h"
#include "runtime/memory/guest_memory.h"

namespace {
constexpr uint32_t kLogoElementOffset = 816, kLogoElementValue = 6;
constexpr uint32_t kLogoSetting = 16, kLogoColourSetting = 17;
}  // namespace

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
