// The game declares a fatal error after one counted stub call.
#include "tests/standin_game/standin.h"

STANDIN_SCENARIO(bug_check) {
  standin::CallImport(ctx, base, "XamShowFriendsUI");
  ctx.r3 = 0xDEAD;
  ctx.r4 = 1;
  ctx.r5 = 2;
  ctx.r6 = 3;
  ctx.r7 = 4;
  ctx.lr = 0x82240108;
  standin::CallImport(ctx, base, "KeBugCheckEx");
}
