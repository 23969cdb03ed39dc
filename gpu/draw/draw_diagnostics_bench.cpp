// A recorded game draw (the stand-in shaders, three vertices, the frame's
// uploads and recording; frames of 500 draws) through RunDraw
// with the diagnostics unset, against the same draws with the frame log set
// to a frame that never comes, in the same run (target: within 1.03x).
// BM_DrawDiagnosticsAlternated runs both cases in one benchmark, alternated
// in short rounds inside every frame (the order swapped each pair), and
// reports the medians of the rounds' times per draw and of the pairs'
// ratios: a loaded machine's drift then falls on both alike.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <vector>

#include "gpu/command/gpu_register_file.h"
#include "gpu/diagnostics/framelog.h"
#include "gpu/draw/active_shaders.h"
#include "gpu/draw/draw_diagnostics.h"
#include "gpu/draw/execute_draw.h"
#include "gpu/draw/game_draw.h"
#include "gpu/edram/edram_registers.h"
#include "gpu/renderer/renderer_state.h"
#include "gpu/targets/edram_surfaces.h"
#include "gpu/targets/flush_commands.h"
#include "tests/support/pm4_stream.h"
#include "tests/support/renderer_fixture.h"
#include "tests/support/standin_shaders.h"

namespace {

uint32_t Bits(float f) { return std::bit_cast<uint32_t>(f); }
std::vector<std::unique_ptr<ShaderCacheEntry>> g_entries;

bool Started() {
  static const bool started = [] {
    if (!testkit::StartTestRendererOnce()) return false;
    testkit::UseFetchingDrawShaders(g_entries);
    testkit::SetPlainDrawRegisters();
    auto reg = [](uint32_t i, uint32_t v) { GpuRegisterFile::Store(i, v); };
    static pm4test::PhysicalBlock memory = pm4test::AllocPhysical(4096);
    // A triangle of a few pixels, so the frames' flushes (paused, about a
    // millisecond each) stay small beside the draws.
    pm4test::Put(memory, {Bits(-0.01f), Bits(-0.01f), 0, Bits(1), Bits(0.01f), Bits(-0.01f), 0, Bits(1), 0,
                          Bits(0.01f), 0, Bits(1)});
    reg(kRegFetchConstants, memory.physical | 3);
    reg(kRegFetchConstants + 1, 12u << 2 | 2);
    return GetEdramSurface(0, false, 720) != nullptr;
  }();
  return started;
}

// One iteration is a frame of 500 draws; between frames the list is
// submitted and waited for, and the upload buffer starts afresh.
void Draws(benchmark::State& state) {
  DrawPacket p;
  p.primitive_type = 4;
  p.index_count = 3;
  p.source_select = 2;
  for (auto _ : state) {
    for (int i = 0; i < 500; ++i) RunDraw(p);
    state.PauseTiming();
    FlushCommands();
    Renderer().upload.Reset();
    Renderer().frame_number += 1;
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * 500);
  if (GameDraws().recorded == 0) state.SkipWithError("nothing was recorded");
}

void BM_DrawDiagnosticsUnset(benchmark::State& state) {
  if (!Started()) return state.SkipWithError("no renderer");
  SetFramelogSettingsForTests(-1, 0);
  Draws(state);
}
BENCHMARK(BM_DrawDiagnosticsUnset)->Iterations(20);

void BM_DrawFramelogOnAnotherFrame(benchmark::State& state) {
  if (!Started()) return state.SkipWithError("no renderer");
  SetFramelogSettingsForTests(1000000, 0);
  Draws(state);
  SetFramelogSettingsForTests(-1, 0);
}
BENCHMARK(BM_DrawFramelogOnAnotherFrame)->Iterations(20);

double Median(std::vector<double>& v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
  return v[v.size() / 2];
}

void BM_DrawDiagnosticsAlternated(benchmark::State& state) {
  if (!Started()) return state.SkipWithError("no renderer");
  constexpr uint32_t kRoundDraws = 25, kPairsPerFrame = 10;  // 500 draws a frame, as above
  DrawPacket p;
  p.primitive_type = 4;
  p.index_count = 3;
  p.source_select = 2;
  std::vector<double> unset_ns, armed_ns, ratios;
  auto round = [&](bool armed) {
    if (armed) SetFramelogSettingsForTests(1000000, 0);
    else SetFramelogSettingsForTests(-1, 0);
    const auto start = std::chrono::steady_clock::now();
    for (uint32_t i = 0; i < kRoundDraws; ++i) RunDraw(p);
    const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
    return took.count() / kRoundDraws;
  };
  uint32_t frame = 0;
  for (auto _ : state) {
    // The order swaps every pair, and the first round after a flush goes to
    // each case on every other frame.
    for (uint32_t k = 0; k < kPairsPerFrame; ++k) {
      const bool armed_first = (k + frame) & 1;
      const double first = round(armed_first), second = round(!armed_first);
      const double unset = armed_first ? second : first, armed = armed_first ? first : second;
      unset_ns.push_back(unset);
      armed_ns.push_back(armed);
      ratios.push_back(armed / unset);
    }
    state.PauseTiming();
    FlushCommands();
    Renderer().upload.Reset();
    Renderer().frame_number += 1;
    ++frame;
    state.ResumeTiming();
  }
  SetFramelogSettingsForTests(-1, 0);
  state.SetItemsProcessed(state.iterations() * 2 * kRoundDraws * kPairsPerFrame);
  state.counters["unset_ns_per_draw"] = Median(unset_ns);
  state.counters["armed_ns_per_draw"] = Median(armed_ns);
  state.counters["armed_over_unset"] = Median(ratios);
  if (GameDraws().recorded == 0) state.SkipWithError("nothing was recorded");
}
BENCHMARK(BM_DrawDiagnosticsAlternated)->Iterations(20);

// The checks a draw makes of the diagnostics, alone: RunDraw's frame-log
// check and a recorded draw's DrawDiagnosticsWanted, with the frame log
// unset (Arg 0) or set to a frame that never comes (Arg 1).
void BM_DiagnosticsChecks(benchmark::State& state) {
  if (!Started()) return state.SkipWithError("no renderer");
  if (state.range(0)) SetFramelogSettingsForTests(1000000, 0);
  else SetFramelogSettingsForTests(-1, 0);
  for (auto _ : state) {
    benchmark::DoNotOptimize(FramelogActive());
    benchmark::DoNotOptimize(DrawDiagnosticsWanted());
  }
  SetFramelogSettingsForTests(-1, 0);
}
BENCHMARK(BM_DiagnosticsChecks)->Arg(0)->Arg(1);

}  // namespace
