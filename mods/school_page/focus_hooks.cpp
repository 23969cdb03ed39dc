// The page's per-setting reactions for the host settings: the focus (346),
// the per-setting question answered as for the game setting each host
// setting stands beside (333), and the reaction to a change (352).
#include <atomic>

#include "mods/hooks/hook_registers.h"
#include "mods/school_page/school_page_guest.h"
#include "mods/school_page/school_page_lists.h"
#include "runtime/binding/call_original.h"
#include "runtime/binding/guest_hook.h"
#include "runtime/kernel/threads/guest_call.h"
#include "runtime/memory/guest_bytes.h"
#include "runtime/memory/guest_memory.h"

namespace mods {
// Guest address of a 16-bit slot that receives the focused setting's number. Zero means there is
// no slot, and the focus hook then skips the store.
std::atomic<uint32_t> PlayerScriptSettingSlot{0};
}  // namespace mods

namespace {

constexpr uint32_t kFocusWordOffset = 864;
// The game's function that hook 352 calls in place of its body when a change concerns a host
// setting.
constexpr uint32_t kChangeFunction = 0x825D8938;

bool SchoolPage(uint32_t kind) { return kind == mods::kCustomSchoolPage || kind == mods::kSecondSchoolPage; }

// The game setting whose answer a host setting shares (0: none).
uint32_t GameSettingBeside(uint32_t setting) {
  switch (setting) {
    case 83:
    case 86: return 26;
    case 85: return 12;
    case 80:
    case 81:
    case 82:
    case 84: return 25;
    default: return 0;
  }
}

}  // namespace

GUEST_HOOK(SchoolSettingHook346, 0x825E08E8) {
  // Both arguments are read before the game's body runs, because the body may leave other values
  // in r3 and r4.
  const uint32_t page = mods::HookArg(ctx, 3), setting = mods::HookArg(ctx, 4);
  mods::PageState().current_setting = setting;
  if (const uint32_t slot = mods::PlayerScriptSettingSlot.load(); slot != 0 && GuestRangeCommitted(slot, 2)) {
    StoreBE16(GuestToHost(slot), static_cast<uint16_t>(setting));
  }
  CallOriginal<40>(ctx, base);
  // This comes after the body so that the zero is the last value written. Settings outside 80 to
  // 88 leave the word as the body left it.
  if (setting >= 80 && setting <= 88 && mods::PageTestPasses(mods::SchoolPageKind(page), setting) &&
      GuestRangeCommitted(page + kFocusWordOffset, 4)) {
    StoreBE32(GuestToHost(page + kFocusWordOffset), 0);
  }
}

GUEST_HOOK(SchoolSettingHook333, 0x825D6B48) {
  if (SchoolPage(mods::SchoolPageKind(mods::HookArg(ctx, 3)))) {
    // Replacing r4 alone is enough: the body then answers for the game setting, so 83 is answered
    // as 26. A result of 0 keeps the number that came in.
    if (const uint32_t beside = GameSettingBeside(mods::HookArg(ctx, 4))) ctx.r4 = beside;
  }
  CallOriginal<27>(ctx, base);
}

GUEST_HOOK(SchoolSettingHook352, 0x825F2908) {
  const uint32_t page = mods::HookArg(ctx, 3), setting = mods::HookArg(ctx, 4);
  const uint32_t kind = mods::SchoolPageKind(page);
  // Setting 78 counts on the custom page alone, 80 to 85 on both school pages, and 12 while the
  // stadium extension is active. Settings 86 to 88 still reach the game's body.
  const bool host = (setting == 78 && kind == mods::kCustomSchoolPage) ||
                    (setting == 12 && mods::StadiumExtensionActive(page, setting)) ||
                    (setting >= 80 && setting <= 85 && SchoolPage(kind));
  if (!host) return CallOriginal<46>(ctx, base);
  // The setting number is dropped and the arguments move down one register: r5 and r6 arrive as r4
  // and r5. The game's body does not run on this path.
  ctx.r3 = GuestCall(ctx, kChangeFunction, {page, mods::HookArg(ctx, 5), mods::HookArg(ctx, 6)});
}
