// Guest critical sections against Windows critical sections: an uncontended
// RtlEnterCriticalSection/RtlLeaveCriticalSection pair called as generated
// code calls an import (through a function pointer), against an
// EnterCriticalSection/LeaveCriticalSection pair. And the cost of GuestCall
// (context copy, lookup, event record) against calling the body directly.
#include <benchmark/benchmark.h>
#include <windows.h>

#include "runtime/binding/guest_import.h"
#include "runtime/memory/guest_memory.h"
#include "runtime/image/guest_module.h"
#include "runtime/kernel/objects/critical_section.h"
#include "runtime/kernel/threads/guest_call.h"
#include "runtime/kernel/threads/thread_block.h"
#include "runtime/startup_steps.h"

namespace {

// Reserves guest memory on the first call only; later benchmarks get the same answer, including a
// failure.
bool GuestReady() {
  static const bool reserved = ReserveGuestMemory();
  return reserved;
}

void BM_GuestCriticalSectionPair(benchmark::State& state) {
  if (!GuestReady()) return state.SkipWithError("no guest memory");
  kernel::GuestThread thread;
  thread.id = NextGuestThreadId();
  if (!BuildGuestThreadBlock(thread, kMinimumGuestStack)) return state.SkipWithError("no block");
  // Static, so the context outlives this call and is set up again each time the library reruns the
  // function with another iteration count.
  alignas(64) static PPCContext ctx;
  InitThreadContext(ctx, thread, true, 256);
  // The volatile pointer is reloaded for each call, which keeps the compiler from resolving the
  // target and inlining it.
  PPCFunc* volatile enter = FindGuestImport("RtlEnterCriticalSection");
  PPCFunc* volatile leave = FindGuestImport("RtlLeaveCriticalSection");
  const uint32_t section = RuntimeHeapAlloc(kSectionSize, 16);
  InitGuestCriticalSection(GuestToHost(section), 0);
  uint8_t* base = GuestBase();
  for (auto _ : state) {
    // r3 is loaded before both calls since an import may overwrite it; the two stores are part of
    // the measured time.
    ctx.r3 = section;
    enter(ctx, base);
    ctx.r3 = section;
    leave(ctx, base);
  }
}
BENCHMARK(BM_GuestCriticalSectionPair);

void BM_WindowsCriticalSectionPair(benchmark::State& state) {
  CRITICAL_SECTION section;
  InitializeCriticalSection(&section);
  for (auto _ : state) {
    EnterCriticalSection(&section);
    LeaveCriticalSection(&section);
  }
  DeleteCriticalSection(&section);
}
BENCHMARK(BM_WindowsCriticalSectionPair);

// Not inlined, and the clobber forces the sum out to memory, so both call benchmarks pay for a
// real call and a real context write.
[[gnu::noinline]] void Body(PPCContext& ctx, uint8_t*) {
  ctx.r3 = ctx.r3 + ctx.r4;
  benchmark::ClobberMemory();
}

// The body at the first address of the main module's code range.
uint32_t InstallBody() {
  GuestModule& main = MainGuestModule();
  const uint32_t entry = main.FunctionTable();
  // 0 tells the caller that the table page could not be committed.
  if (!CommitGuestMemory(entry, 0x1000)) return 0;
  PPCFunc* body = &Body;
  __builtin_memcpy(GuestToHost(entry), &body, sizeof(body));
  // Stored with release order after the function pointer, so a thread that reads the flag with
  // acquire also sees the filled slot.
  main.loaded.store(true, std::memory_order_release);
  return main.code_base;
}

void BM_GuestCall(benchmark::State& state) {
  if (!GuestReady()) return state.SkipWithError("no guest memory");
  const uint32_t address = InstallBody();
  if (address == 0) return state.SkipWithError("no function table");
  alignas(64) static PPCContext ctx;
  // r1 is the stack pointer in the PowerPC convention; this context does not go through
  // InitThreadContext, so it is set by hand.
  ctx.r1 = 0x70000000;
  uint64_t sum = 0;
  for (auto _ : state) sum += GuestCall(ctx, address, {1, 2});
  benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_GuestCall);

// Same body and arguments as BM_GuestCall, so the difference between the two times is the cost of
// GuestCall itself.
void BM_DirectCall(benchmark::State& state) {
  PPCFunc* volatile body = &Body;
  alignas(64) static PPCContext ctx;
  uint64_t sum = 0;
  for (auto _ : state) {
    ctx.r3 = 1;
    ctx.r4 = 2;
    body(ctx, nullptr);
    sum += ctx.r3;
  }
  // Gives the sum a use, without which the compiler could drop the work that produces it.
  benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_DirectCall);

}  // namespace
