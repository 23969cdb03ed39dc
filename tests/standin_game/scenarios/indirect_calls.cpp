// Indirect branches to the stand-in's own functions through slot 0: r3 := 42
// when AddOne (41 + 1) and CallR3 (a call of AddOne through a pointer) work.
#include "tests/standin_game/standin.h"

STANDIN_SCENARIO(indirect_calls) {
  ctx.r3 = 40;
  standin::CallIndirect(ctx, base, standin::MainCode(standin::kAddOneOffset));
  ctx.r4 = ctx.r3;
  ctx.r3 = standin::MainCode(standin::kAddOneOffset);
  standin::CallIndirect(ctx, base, standin::MainCode(standin::kCallR3Offset));
}
