// The game's release of a block to one of its allocators: a row buffer that
// the team-table growth took from the runtime heap goes back there instead.
#include "mods/hooks/hook_registers.h"
#include "mods/teams/team_tables.h"
#include "runtime/binding/call_original.h"
#include "runtime/binding/guest_hook.h"

GUEST_HOOK(GuestFreeHook, 0x830423F0) {
  const uint32_t block = mods::HookArg(ctx, 4);
  if ((block & 0xE0000000u) == 0x20000000u && mods::FreeGrownBuffer(block)) return;
  CallOriginal<68>(ctx, base);
}
