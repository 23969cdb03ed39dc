// An XMA import as the game calls it: XMAGetOutputBufferWriteOffset through
// its host-table slot, with 64 live contexts in the map, against a plain
// big-endian read of the same word. Goal: under 1 us a call.
#include <benchmark/benchmark.h>

#define GV_BINDING_LIST "hosts/vosk12/binding_list.inc"
#include "runtime/binding/binding_list.h"
#include "runtime/binding/guest_import.h"
#include "runtime/binding/host_table.h"
#include "runtime/memory/guest_bytes.h"
#include "runtime/memory/guest_memory.h"
#include "runtime/startup_steps.h"

namespace {

// The 33rd of 64 contexts, its write offset 5.
uint32_t MiddleContext() {
  static const uint32_t address = [] {
    if (!ReserveGuestMemory()) return 0u;
    const uint32_t out = RuntimeHeapAlloc(4, 16);
    uint32_t middle = 0;
    for (int k = 0; k < 64; ++k) {
      PPCContext ctx{};
      ctx.r3 = out;
      FindGuestImport("XMACreateContext")(ctx, GuestBase());
      if (k == 32) middle = LoadBE32(GuestToHost(out));
    }
    StoreBE32(GuestToHost(middle), 0x28000000);
    return middle;
  }();
  return address;
}

void BM_WriteOffsetThroughHostTable(benchmark::State& state) {
  const uint32_t address = MiddleContext();
  if (!address) return state.SkipWithError("no guest memory");
  auto* slot = reinterpret_cast<PPCFunc*>(const_cast<void*>(
      HostTable()[binding_list::ImportSlot("XMAGetOutputBufferWriteOffset")]));
  PPCContext ctx{};
  uint8_t* base = GuestBase();
  for (auto _ : state) {
    ctx.r3 = address;
    slot(ctx, base);
    benchmark::DoNotOptimize(ctx.r3);
  }
  if (ctx.r3 != 5) state.SkipWithError("wrong answer");
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WriteOffsetThroughHostTable);

void BM_PlainBigEndianWordRead(benchmark::State& state) {
  const uint32_t address = MiddleContext();
  if (!address) return state.SkipWithError("no guest memory");
  const uint8_t* word = GuestToHost(address);
  uint32_t offset = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(word);
    offset = LoadBE32(word) >> 27;
    benchmark::DoNotOptimize(offset);
  }
  if (offset != 5) state.SkipWithError("wrong answer");
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlainBigEndianWordRead);

}  // namespace
