// Calls every hooked function directly (its hook slot). A hook that passes
// these arguments through reaches the game's own body, which answers
// kBodyAnswer + N: r3 := the hooks with a body that answered otherwise.
// Hooks without a body are called too; what they answer is the host's
// replacement's, or 0 from the counting placeholder when the host build
// registers none (the test reads that from the summary).
#include "tests/standin_game/standin.h"

STANDIN_SCENARIO(hooks_direct) {
  using namespace binding_list;
  uint64_t mismatches = 0;
  for (const HookRow& hook : kHooks) {
    ctx.r3 = 7;
    standin::CallHooked(ctx, base, hook.guest);
    if (hook.body != kNoBody) mismatches += ctx.r3 != standin::kBodyAnswer + hook.body;
  }
  ctx.r3 = mismatches;
}
