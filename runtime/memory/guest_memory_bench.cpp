// Guest heap speed against the host operations they stand in for.
#include <benchmark/benchmark.h>
#include <windows.h>

#include <cstdlib>
#include <memory>

#include "runtime/memory/guest_bytes.h"
#include "runtime/binding/guest_import.h"
#include "runtime/memory/guest_memory.h"
#include "runtime/startup_steps.h"

namespace {

// The static runs the reservation once and keeps its result, so each benchmark can ask without
// paying for it again.
bool Reserved() {
  static const bool ok = ReserveGuestMemory();
  return ok;
}

void BM_RuntimeHeapAllocFree(benchmark::State& state) {
  // Returns before the timing loop, since without a reservation GuestBase is null and no guest
  // address can be used.
  if (!Reserved()) return state.SkipWithError("no reservation");
  const uint32_t size = static_cast<uint32_t>(state.range(0));
  for (auto _ : state) {
    uint32_t a = RuntimeHeapAlloc(size, 16);
    // Keeps the compiler from treating the address as unused.
    benchmark::DoNotOptimize(a);
    RuntimeHeapFree(a);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RuntimeHeapAllocFree)->Arg(16)->Arg(256)->Arg(4096);

// 64 blocks live at once, freed in the order they were made.
void BM_RuntimeHeapBatch(benchmark::State& state) {
  if (!Reserved()) return state.SkipWithError("no reservation");
  // Refilled at the start of each iteration, so no address carries over to the next.
  uint32_t blocks[64];
  for (auto _ : state) {
    for (uint32_t& b : blocks) b = RuntimeHeapAlloc(48, 16);
    for (uint32_t b : blocks) RuntimeHeapFree(b);
  }
  // Counts blocks, not batches, which keeps the rate comparable with the single-block benchmark.
  state.SetItemsProcessed(state.iterations() * 64);
}
BENCHMARK(BM_RuntimeHeapBatch);

void BM_HostMallocFree(benchmark::State& state) {
  const size_t size = static_cast<size_t>(state.range(0));
  for (auto _ : state) {
    // calloc, not malloc, because RuntimeHeapAlloc also returns zeroed memory.
    void* p = calloc(1, size);
    benchmark::DoNotOptimize(p);
    free(p);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HostMallocFree)->Arg(16)->Arg(256)->Arg(4096);

void BM_NtAllocateFreeVirtualMemory(benchmark::State& state) {
  if (!Reserved()) return state.SkipWithError("no reservation");
  PPCFunc* alloc = FindGuestImport("NtAllocateVirtualMemory");
  PPCFunc* release = FindGuestImport("NtFreeVirtualMemory");
  // Two guest words for the in/out arguments: the base at `words`, the size at `words` + 4.
  const uint32_t words = RuntimeHeapAlloc(8, 16);
  auto ctx = std::make_unique<PPCContext>();
  uint8_t* base = GuestBase();
  const uint32_t size = static_cast<uint32_t>(state.range(0));
  for (auto _ : state) {
    // Both words are rewritten every time because the allocation stores its results in them; a
    // base left over from the last round would ask for that exact address instead of any free one.
    StoreBE32(base + words, 0);
    StoreBE32(base + words + 4, size);
    ctx->r3 = words, ctx->r4 = words + 4, ctx->r5 = 0x3000;
    alloc(*ctx, base);
    // The registers are loaded again since the first call returns its status in r3. The base word
    // still holds the address just allocated, which is what the free reads.
    ctx->r3 = words, ctx->r4 = words + 4, ctx->r5 = 0x8000;
    release(*ctx, base);
  }
  RuntimeHeapFree(words);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NtAllocateFreeVirtualMemory)->Arg(0x10000)->Arg(0xF0000)->Unit(benchmark::kMicrosecond);

void BM_HostVirtualAllocFree(benchmark::State& state) {
  const size_t size = static_cast<size_t>(state.range(0));
  for (auto _ : state) {
    void* p = VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    benchmark::DoNotOptimize(p);
    // MEM_RELEASE requires a size of 0 and gives back the whole reservation.
    VirtualFree(p, 0, MEM_RELEASE);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HostVirtualAllocFree)->Arg(0x10000)->Arg(0xF0000)->Unit(benchmark::kMicrosecond);

}  // namespace

