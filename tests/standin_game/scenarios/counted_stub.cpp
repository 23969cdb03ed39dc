// 51 calls of an import that only counts (50 logged, then only counted).
#include "tests/standin_game/standin.h"

STANDIN_SCENARIO(counted_stub) {
  for (int i = 0; i < 51; ++i) {
    ctx.r3 = static_cast<uint64_t>(i);
    standin::CallImport(ctx, base, "XamShowFriendsUI");
  }
}
