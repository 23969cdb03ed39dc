// The entry answers a fixed value: the main thread's exit code.
#include "tests/standin_game/standin.h"

STANDIN_SCENARIO(exit_code) { ctx.r3 = 0x1234; }
