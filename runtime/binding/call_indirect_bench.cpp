// The cost of an indirect call through the host (range test, table load,
// event store, trace tests) against calling the same PPCFunc directly.
#include <benchmark/benchmark.h>

#include "runtime/binding/call_indirect.h"
#include "runtime/image/guest_module.h"
#include "runtime/log/log.h"
#include "runtime/binding/test_support/function_table_fixture.h"

namespace {

[[gnu::noinline]] void Body(PPCContext& ctx, uint8_t*) { ctx.r3 += 1; }

void BM_DirectCall(benchmark::State& state) {
  alignas(64) static PPCContext ctx{};
  PPCFunc* volatile f = &Body;
  for (auto _ : state) {
    f(ctx, nullptr);
    benchmark::DoNotOptimize(ctx.r3);
  }
}
BENCHMARK(BM_DirectCall);

void BM_VoskCallIndirect(benchmark::State& state) {
  GuestModule& main = MainGuestModule();
  testkit::FunctionTableFixture space(main);
  const uint32_t target = main.code_base + 0x1000;
  space.Map(target, &Body);
  alignas(64) static PPCContext ctx{};
  ctx.lr = main.code_base + 0x2000;
  volatile uint32_t t = target;
  for (auto _ : state) {
    VoskCallIndirect(ctx, space.base(), t);
    benchmark::DoNotOptimize(ctx.r3);
  }
}
BENCHMARK(BM_VoskCallIndirect);

}  // namespace

// Its two parts on their own.
namespace {
void BM_RecordEventOnly(benchmark::State& state) {
  for (auto _ : state) RecordEvent("indirect call", 1, 2);
}
BENCHMARK(BM_RecordEventOnly);
void BM_FindOnly(benchmark::State& state) {
  GuestModule& main = MainGuestModule();
  testkit::FunctionTableFixture space(main);
  const uint32_t target = main.code_base + 0x1000;
  space.Map(target, &Body);
  volatile uint32_t t = target;
  for (auto _ : state) benchmark::DoNotOptimize(FindGuestFunctionIn(space.base(), t));
}
BENCHMARK(BM_FindOnly);
}  // namespace

