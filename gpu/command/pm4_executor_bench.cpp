// ExecutePm4Buffer on a stream of register runs and constant packets, the
// bulk of a frame's commands, against a plain loop that byte-swaps and
// stores the same words.
#include <benchmark/benchmark.h>

#include <vector>

#include "gpu/command/gpu_register_file.h"
#include "gpu/command/pm4_executor.h"
#include "runtime/memory/guest_bytes.h"
#include "runtime/memory/guest_memory.h"
#include "tests/support/pm4_stream.h"

namespace {
using namespace pm4test;

struct BenchStream {
  PhysicalBlock block;
  uint32_t words = 0;
  uint32_t packets = 0;
};

// 4 packets per group: a render-state run (block copy), 16 vertex constants
// through the set-constants packet, a two-register run below 0x2000 and a
// type-1 pair; groups repeat to fill 64 KB.
const BenchStream& Stream64K() {
  static const BenchStream s = [] {
    FreshGpuState();
    BenchStream b;
    b.block = AllocPhysical(0x10000);
    Stream st;
    uint32_t packets = 0;
    for (uint32_t g = 0; st.size() + 40 < 0x10000 / 4; ++g) {
      st.Registers(0x2100 + (g % 64), {g, g + 1, g + 2, g + 3, g + 4, g + 5, g + 6, g + 7});
      st.Packet3(0x2D, {(g * 16) % 0x400, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
      st.Registers(0x0300, {g, g});
      st.Add({Type1(0x310, 0x311), g, g});
      packets += 4;
    }
    Put(b.block, st.words());
    b.words = st.size();
    b.packets = packets;
    return b;
  }();
  return s;
}

void BM_ExecutePm4Buffer(benchmark::State& state) {
  const BenchStream& s = Stream64K();
  alignas(64) PPCContext ctx{};
  for (auto _ : state) {
    ExecutePm4Buffer(ctx, s.block.guest, 0, s.words, 0, 1);
    benchmark::ClobberMemory();
  }
  state.counters["packets"] = benchmark::Counter(double(s.packets) * state.iterations(),
                                                 benchmark::Counter::kIsRate);
  state.SetBytesProcessed(int64_t{s.words} * 4 * state.iterations());
}
BENCHMARK(BM_ExecutePm4Buffer);

// The same words, byte-swapped and stored one by one into a register-sized
// array: the least any command processor must do with them.
void BM_PlainSwapAndStore(benchmark::State& state) {
  const BenchStream& s = Stream64K();
  std::vector<uint32_t> registers(kGpuRegisterCount);
  const uint8_t* from = GuestToHost(s.block.guest);
  for (auto _ : state) {
    for (uint32_t i = 0; i < s.words; ++i) registers[i & (kGpuRegisterCount - 1)] = LoadBE32(from + 4 * i);
    benchmark::ClobberMemory();
  }
  state.counters["packets"] = benchmark::Counter(double(s.packets) * state.iterations(),
                                                 benchmark::Counter::kIsRate);
  state.SetBytesProcessed(int64_t{s.words} * 4 * state.iterations());
}
BENCHMARK(BM_PlainSwapAndStore);

// The same stream as a ring (depth 0): every register write goes through
// the side-effect rules and the read pointer is published after each packet.
void BM_ExecutePm4Ring(benchmark::State& state) {
  const BenchStream& s = Stream64K();
  alignas(64) PPCContext ctx{};
  for (auto _ : state) {
    ExecutePm4Buffer(ctx, s.block.guest, 0, s.words, 0x4000, 0);
    benchmark::ClobberMemory();
  }
  state.counters["packets"] = benchmark::Counter(double(s.packets) * state.iterations(),
                                                 benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ExecutePm4Ring);

}  // namespace
