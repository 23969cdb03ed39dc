// Game B's numbers for the shared game-fault fixes, and its nine hooks
// (host table slots 416-424). Game B's re-add and bind fixes write no lines,
// its bind of an unknown type id goes through the manager's spare table, its
// asset line has no reader name, and its managers' entry counts aren't known.
#include "runtime/binding/call_original.h"
#include "runtime/binding/guest_hook.h"
#include "services/game_fixes/fix_bodies.h"

const GameFixParams& ThisGameFixes() {
  static constexpr GameFixParams kGameB{528, nullptr, 64, true, false, 0x83C5CAE8, 0};
  return kGameB;
}

GUEST_HOOK(SharedResourceStateHook, 0x82BD2C48) { fixes::SharedResourceState(ctx, base, &CallOriginal<102>); }
GUEST_HOOK(SharedResourceReAddHook, 0x82C33F40) {
  fixes::SharedResourceReAdd(ctx, base, ThisGameFixes(), &CallOriginal<103>);
}
GUEST_HOOK(SharedResourceBindHook, 0x82C5B3C8) {
  fixes::SharedResourceBind(ctx, base, ThisGameFixes(), &CallOriginal<104>);
}
GUEST_HOOK(KeyCompareHook354, 0x82FDA188) { fixes::KeyCompareRows(ctx, base, ThisGameFixes()); }
GUEST_HOOK(KeyCompareHook355, 0x82FDA298) { fixes::KeyCompareShifted(ctx, ThisGameFixes()); }
GUEST_HOOK(KeyCompareHook356, 0x82FDA330) { fixes::KeyCompareSearch(ctx, ThisGameFixes()); }
GUEST_HOOK(AssetEntrySizeHook, 0x82FE6470) {
  fixes::AssetEntrySize(ctx, base, ThisGameFixes(), &CallOriginal<105>);
}
GUEST_HOOK(KeyTableInitHook, 0x830590C0) { fixes::KeyTableInit(ctx); }
GUEST_HOOK(AllocFailureLogHook, 0x8380F738) { fixes::AllocFailureLog(ctx, base, &CallOriginal<106>); }
