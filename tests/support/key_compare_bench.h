// KeyCompareHook354 through a host-table slot (descriptor read on every call,
// every guest value checked before it is read) against a plain C++
// comparison of the same two keys, side by side. Each game's benchmark
// program names its descriptor global and slot:
//   BENCHMARK_CAPTURE(BM_PlainKeyCompare, game_a, 0x83307768u);
//   BENCHMARK_CAPTURE(BM_KeyCompareHook354Slot, game_a, 0x83307768u, size_t{354});
// BM_HookCallAlone is the floor of any hook: the same call of a body that
// only answers, through a pointer as a slot's.
#pragma once
#include <benchmark/benchmark.h>

#include <cstring>

#include "runtime/binding/host_table.h"
#include "runtime/memory/guest_bytes.h"
#include "runtime/memory/guest_memory.h"
#include "tests/support/guest_scratch.h"

namespace testkit {

constexpr uint8_t kKeyRowA[8] = {5, 0, 0, 0, 0x01, 0x80, 0, 0};  // secondary 5, primary 01 80
constexpr uint8_t kKeyRowB[8] = {9, 0, 0, 0, 0x01, 0x80, 0, 0};  // secondary 9, the same primary

// Two rows in guest memory and the descriptor behind `descriptor_global`.
struct KeyRows {
  uint32_t a = 0, b = 0;
  explicit KeyRows(uint32_t descriptor_global) {
    const uint32_t descriptor = GuestScratch(40);
    CommitGuestMemory(descriptor_global & ~0xFFFu, 0x1000);
    StoreBE32(GuestToHost(descriptor_global), descriptor);
    uint8_t* d = GuestToHost(descriptor);
    d[24] = 4;  // secondary size
    d[25] = 2;  // primary size
    d[32] = 0;  // secondary offset
    d[33] = 4;  // primary offset
    a = GuestScratch(8);
    b = GuestScratch(8);
    std::memcpy(GuestToHost(a), kKeyRowA, 8);
    std::memcpy(GuestToHost(b), kKeyRowB, 8);
  }
};

// The same rule written directly for these two host rows: a sign-widened
// 2-byte primary, then a 4-byte secondary, both little-endian.
inline int PlainKeyCompare(const uint8_t* a, const uint8_t* b) {
  auto primary = [](const uint8_t* r) {
    return static_cast<uint64_t>(static_cast<int64_t>(static_cast<int16_t>(r[4] | r[5] << 8)));
  };
  auto secondary = [](const uint8_t* r) {
    uint32_t v;
    std::memcpy(&v, r, 4);
    return v;
  };
  const uint64_t pa = primary(a), pb = primary(b);
  if (pa != pb) return pa < pb ? -1 : 1;
  const uint32_t sa = secondary(a), sb = secondary(b);
  return sa < sb ? -1 : sa > sb ? 1 : 0;
}

inline void BM_PlainKeyCompare(benchmark::State& state, uint32_t descriptor_global) {
  const KeyRows rows(descriptor_global);
  const uint8_t* a = GuestToHost(rows.a);
  const uint8_t* b = GuestToHost(rows.b);
  for (auto _ : state) {
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(b);
    benchmark::DoNotOptimize(PlainKeyCompare(a, b));
  }
}

inline void BM_KeyCompareHook354Slot(benchmark::State& state, uint32_t descriptor_global, size_t slot) {
  const KeyRows rows(descriptor_global);
  PPCFunc* hook = reinterpret_cast<PPCFunc*>(const_cast<void*>(HostTable()[slot]));
  alignas(64) PPCContext ctx{};
  for (auto _ : state) {
    ctx.r3 = rows.a;
    ctx.r4 = rows.b;
    hook(ctx, GuestBase());
    benchmark::DoNotOptimize(ctx.r3);
  }
  if (ctx.r3 != ~uint64_t{0}) state.SkipWithError("the hook gave another answer");
}

[[gnu::noinline]] inline void AnswerOnlyHook(PPCContext& ctx, uint8_t*) { ctx.r3 = ~uint64_t{0}; }

inline void BM_HookCallAlone(benchmark::State& state) {
  PPCFunc* volatile slot = &AnswerOnlyHook;
  PPCFunc* hook = slot;
  alignas(64) PPCContext ctx{};
  for (auto _ : state) {
    ctx.r3 = 1;
    ctx.r4 = 2;
    hook(ctx, GuestBase());
    benchmark::DoNotOptimize(ctx.r3);
  }
}

}  // namespace testkit
