// The game's lookups of shared resources inside a resource scope: a resource
// that is already released (or whose word is 0) is refused, with 0 from one
// lookup and with a placeholder resource from the other, instead of the game
// faulting on it later.
#include "mods/fixes/resource_scope.h"
#include "mods/hooks/guest_peek.h"
#include "mods/hooks/hook_registers.h"
#include "mods/hooks/rate_limit.h"
#include "runtime/binding/call_original.h"
#include "runtime/binding/guest_hook.h"
#include "runtime/log/log.h"
#include "runtime/memory/guest_memory.h"

namespace {

// A 16-byte zeroed block of physical guest memory, made once and kept.
uint32_t PlaceholderResource() {
  static const uint32_t placeholder = PhysicalHeapAlloc(16, 16, 4);
  return placeholder;
}

// Inside a scope: a resource listed invalid, or one whose word is 0 (or
// can't be read), must not reach the game.
bool Refused(uint32_t resource) {
  return mods::InResourceScope() && (mods::ResourceListedInvalid(resource) || mods::PeekGuestWord(resource) == 0);
}

}  // namespace

GUEST_HOOK(SharedResourceHook487, 0x880BD4A0) {
  if (Refused(mods::HookArg(ctx, 3))) return mods::SetHookAnswer(ctx, 0);
  CallOriginal<178>(ctx, base);
}

GUEST_HOOK(SharedResourceHook488, 0x880BD590) {
  if (Refused(mods::HookArg(ctx, 3))) {
    ctx.r3 = PlaceholderResource();
    return;
  }
  CallOriginal<179>(ctx, base);
  if (mods::InResourceScope() && static_cast<uint32_t>(ctx.r3) == 0) ctx.r3 = PlaceholderResource();
}

GUEST_HOOK(SharedResourceHook490, 0x88115F68) {
  mods::EnterResourceScope(mods::HookArg(ctx, 3));
  CallOriginal<181>(ctx, base);
  mods::LeaveResourceScope();
}

GUEST_HOOK(PlayerResourceHook, 0x88116208) {
  mods::EnterResourceScope(mods::HookArg(ctx, 3));
  CallOriginal<182>(ctx, base);
  static mods::RateLimitedCounter lines;
  if (static_cast<uint32_t>(ctx.r3) == 0 && lines.Allow(10)) {
    Log("game: a player's shared resource wasn't found; a stand-in is used");
  }
  mods::LeaveResourceScope();
}
