// Game A's numbers for the shared game-fault fixes, and its hooks on them
// (host table slots 354-358, 489, 492 and 493). Game A's asset line quotes
// the reader's name as every game-A line quotes guest texts, and its
// managers keep each type id's entry count, which bounds the entries the
// re-add and bind fixes follow.
#include "mods/hooks/guest_log_text.h"
#include "runtime/binding/call_original.h"
#include "runtime/binding/guest_hook.h"
#include "services/game_fixes/fix_bodies.h"

const GameFixParams& ThisGameFixes() {
  static constexpr GameFixParams kGameA{532, &mods::GuestLogText, 60, false, true, 0x83307768, 2148};
  return kGameA;
}

GUEST_HOOK(KeyCompareHook354, 0x827819A8) { fixes::KeyCompareRows(ctx, base, ThisGameFixes()); }
GUEST_HOOK(KeyCompareHook355, 0x82781AB8) { fixes::KeyCompareShifted(ctx, ThisGameFixes()); }
GUEST_HOOK(KeyCompareHook356, 0x82781B50) { fixes::KeyCompareSearch(ctx, ThisGameFixes()); }
GUEST_HOOK(AssetEntrySizeHook, 0x8278ECB0) {
  fixes::AssetEntrySize(ctx, base, ThisGameFixes(), &CallOriginal<48>);
}
GUEST_HOOK(KeyTableInitHook, 0x827BDEE8) { fixes::KeyTableInit(ctx); }
GUEST_HOOK(SharedResourceStateHook, 0x880FE378) { fixes::SharedResourceState(ctx, base, &CallOriginal<180>); }
GUEST_HOOK(SharedResourceReAddHook, 0x8815A2C0) {
  fixes::SharedResourceReAdd(ctx, base, ThisGameFixes(), &CallOriginal<183>);
}
GUEST_HOOK(SharedResourceBindHook, 0x881802A0) {
  fixes::SharedResourceBind(ctx, base, ThisGameFixes(), &CallOriginal<184>);
}
