// Game B's KeyCompareHook354 (slot 419) against a plain comparison.
#include "tests/support/key_compare_bench.h"

namespace {
using testkit::BM_KeyCompareHook354Slot;
using testkit::BM_HookCallAlone;
using testkit::BM_PlainKeyCompare;
BENCHMARK_CAPTURE(BM_PlainKeyCompare, game_b, 0x83C5CAE8u);
BENCHMARK_CAPTURE(BM_KeyCompareHook354Slot, game_b, 0x83C5CAE8u, size_t{419});
BENCHMARK(BM_HookCallAlone);  // the floor: a call through a slot, nothing read
}  // namespace
