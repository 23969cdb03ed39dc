// Game A's KeyCompareHook354 (slot 354) against a plain comparison.
#include "tests/support/key_compare_bench.h"

namespace {
using testkit::BM_KeyCompareHook354Slot;
using testkit::BM_HookCallAlone;
using testkit::BM_PlainKeyCompare;
BENCHMARK_CAPTURE(BM_PlainKeyCompare, game_a, 0x83307768u);
BENCHMARK_CAPTURE(BM_KeyCompareHook354Slot, game_a, 0x83307768u, size_t{354});
BENCHMARK(BM_HookCallAlone);  // the floor: a call through a slot, nothing read
}  // namespace
