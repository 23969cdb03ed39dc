// Calls every hooked function directly (its hook slot). With no hook bodies
// registered, each reaches the game's own body, which answers
// kBodyAnswer + N; hooks without a body answer 0. r3 := the mismatches.
#include "tests/standin_game/standin.h"

STANDIN_SCENARIO(hooks_direct) {
  using namespace binding_list;
  uint64_t mismatches = 0;
  for (const HookRow& hook : kHooks) {
    ctx.r3 = 7;
    standin::CallHooked(ctx, base, hook.guest);
    const uint64_t want = hook.body == kNoBody ? 0 : standin::kBodyAnswer + hook.body;
    mismatches += ctx.r3 != want;
  }
  ctx.r3 = mismatches;
}
