// The game counts one stub call and asks the kernel to leave: the process
// ends with exit code 0 after the summary.
#include "tests/standin_game/standin.h"

STANDIN_SCENARIO(hal_return) {
  standin::CallImport(ctx, base, "XamShowFriendsUI");
  ctx.r3 = 1;  // the routine number
  standin::CallImport(ctx, base, "HalReturnToFirmware");
  ctx.r3 = 0xBAD;  // never reached
}
