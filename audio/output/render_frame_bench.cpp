// The conversion of one 256-sample block of the game's mix (six planes of
// big-endian floats to interleaved host floats with the peak levels), with
// and without the dump's stereo downmix, against a plain loop that only
// byte-swaps the same 1536 floats. Goal: at most 3 times the plain loop
// without the downmix.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "audio/output/render_frame.h"
#include "audio/output/stereo_downmix.h"
#include "audio/output/test_support/guest_frame.h"

namespace {

std::vector<uint8_t> MixFrame() {
  audiotest::GuestFrame frame;
  for (int k = 0; k < kBlockFloats; ++k) {
    frame.Set(k / kBlockSamples, k % kBlockSamples, static_cast<float>((k * 37) % 200 - 100) / 128.0f);
  }
  return frame.bytes;
}

void BM_PlainByteSwap1536(benchmark::State& state) {
  const std::vector<uint8_t> frame = MixFrame();
  std::vector<uint32_t> out(kBlockFloats);
  for (auto _ : state) {
    const uint8_t* in = frame.data();
    uint32_t* o = out.data();
    benchmark::DoNotOptimize(in);
    benchmark::DoNotOptimize(o);
    for (int k = 0; k < kBlockFloats; ++k) {
      uint32_t w;
      std::memcpy(&w, in + 4 * k, 4);
      o[k] = __builtin_bswap32(w);
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlainByteSwap1536);

void BM_ConvertRenderFrame(benchmark::State& state) {
  const std::vector<uint8_t> frame = MixFrame();
  alignas(64) static float out[kBlockFloats];
  BlockPeaks peaks;
  for (auto _ : state) {
    const uint8_t* in = frame.data();
    benchmark::DoNotOptimize(in);
    ConvertRenderFrame(in, out, peaks);
    benchmark::DoNotOptimize(peaks);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ConvertRenderFrame);

void BM_ConvertRenderFrameWithDownmix(benchmark::State& state) {
  const std::vector<uint8_t> frame = MixFrame();
  alignas(64) static float out[kBlockFloats];
  alignas(64) static uint8_t stereo[kStereoBlockBytes];
  BlockPeaks peaks;
  for (auto _ : state) {
    const uint8_t* in = frame.data();
    benchmark::DoNotOptimize(in);
    ConvertRenderFrame(in, out, peaks);
    DownmixToStereoPcm16(out, stereo);
    benchmark::DoNotOptimize(peaks);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ConvertRenderFrameWithDownmix);

}  // namespace
