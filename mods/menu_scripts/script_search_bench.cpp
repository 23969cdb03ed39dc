// The menu-script search over 64 MB of committed guest memory that holds no
// match, against memchr of the pattern's first byte over the same bytes
// (goal: at least half of memchr's throughput).
#include <benchmark/benchmark.h>

#include <cstring>

#include "mods/menu_scripts/guest_script_search.h"
#include "mods/menu_scripts/script_patterns.h"
#include "runtime/memory/guest_memory.h"
#include "runtime/startup_steps.h"

namespace {

constexpr uint32_t kArea = 0xA4000000, kAreaBytes = 64u << 20;

// Committed guest memory of game-like bytes: every value occurs, the
// pattern's first byte too, but never the whole pattern.
bool Made() {
  static const bool made = [] {
    if (!ReserveGuestMemory() || !CommitGuestMemory(kArea, kAreaBytes)) return false;
    uint8_t* p = GuestToHost(kArea);
    uint32_t x = 0x12345678;
    for (uint32_t i = 0; i < kAreaBytes; ++i) {
      x = x * 1664525u + 1013904223u;
      p[i] = static_cast<uint8_t>(x >> 24);
    }
    return mods::FindInGuestRegions(mods::kCursorScript, kArea, kArea + kAreaBytes).empty();
  }();
  return made;
}

void BM_ScriptSearch(benchmark::State& state) {
  if (!Made()) return state.SkipWithError("no guest memory");
  for (auto _ : state) {
    benchmark::DoNotOptimize(mods::FindInGuestRegions(mods::kCursorScript, kArea, kArea + kAreaBytes));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kAreaBytes);
}
BENCHMARK(BM_ScriptSearch)->Unit(benchmark::kMillisecond);

void BM_MemchrFirstByte(benchmark::State& state) {
  if (!Made()) return state.SkipWithError("no guest memory");
  const uint8_t lead = mods::kCursorScript[0];
  for (auto _ : state) {
    const uint8_t* p = GuestToHost(kArea);
    const uint8_t* const end = p + kAreaBytes;
    size_t hits = 0;
    while (p < end && (p = static_cast<const uint8_t*>(std::memchr(p, lead, static_cast<size_t>(end - p))))) {
      ++hits;
      ++p;
    }
    benchmark::DoNotOptimize(hits);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kAreaBytes);
}
BENCHMARK(BM_MemchrFirstByte)->Unit(benchmark::kMillisecond);

}  // namespace
