// An indirect branch to a code address where no function starts.
#include "tests/standin_game/standin.h"

STANDIN_SCENARIO(bad_indirect_call) { standin::CallIndirect(ctx, base, standin::MainCode(0x404)); }
