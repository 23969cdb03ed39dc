// RecordFileReadEvent (a slot taken by one atomic increment, the time, the
// thread id and the words) against its bare minimum: a relaxed atomic
// increment and a 32-byte store into a plain array, side by side.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <x86intrin.h>

#include "mods/events/sound_event_ring.h"
#include "services/fs/file_mod_hooks.h"

namespace {

void BM_AtomicIncrementAndStore(benchmark::State& state) {
  static mods::SoundEvent slots[mods::kSoundEventSlots];
  static std::atomic<uint32_t> counter{0};
  uint32_t destination = 0x7F000000;
  for (auto _ : state) {
    const uint32_t i = counter.fetch_add(1, std::memory_order_relaxed) % mods::kSoundEventSlots;
    benchmark::DoNotOptimize(destination);
    slots[i] = mods::SoundEvent{0, 0, 'R', {}, {destination, 0x800, 0x1000, 0}};
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_AtomicIncrementAndStore);

// The time-stamp counter each event reads, on its own.
void BM_TimeStampCounter(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(__rdtsc());
}
BENCHMARK(BM_TimeStampCounter);

// The floor of an event with a time: the counter read, the increment and the
// store. On this kind of machine the locked increment waits for the
// counter's read to finish (either order), so the two costs add up.
void BM_TimeStampCounterIncrementAndStore(benchmark::State& state) {
  static mods::SoundEvent slots[mods::kSoundEventSlots];
  static std::atomic<uint32_t> counter{0};
  uint32_t destination = 0x7F000000;
  for (auto _ : state) {
    const uint64_t ticks = __rdtsc();
    const uint32_t i = counter.fetch_add(1, std::memory_order_relaxed) % mods::kSoundEventSlots;
    benchmark::DoNotOptimize(destination);
    slots[i] = mods::SoundEvent{ticks, 0, 'R', {}, {destination, 0x800, 0x1000, 0}};
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_TimeStampCounterIncrementAndStore);

void BM_RecordFileReadEvent(benchmark::State& state) {
  uint32_t destination = 0x7F000000;
  for (auto _ : state) {
    benchmark::DoNotOptimize(destination);
    RecordFileReadEvent(destination, 0x800, 0x1000, 0);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_RecordFileReadEvent);

}  // namespace
