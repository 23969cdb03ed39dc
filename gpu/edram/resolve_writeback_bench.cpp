// The write-back scatter of a resolved 1280 x 720 RGBA8 surface into its
// tiled guest layout, against memcpy of the same bytes in the same run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "gpu/edram/resolve_writeback.h"
#include "gpu/edram/tiling_table.h"

namespace {

constexpr uint32_t kWidth = 1280, kHeight = 720;

void BM_Memcpy720p(benchmark::State& state) {
  std::vector<uint8_t> src(kWidth * kHeight * 4, 1), dst(src.size());
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), src.size());
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kWidth * kHeight * 4);
}
BENCHMARK(BM_Memcpy720p);

void BM_ScatterResolve720p(benchmark::State& state) {
  ResolveScatter s;
  s.target_width = kWidth;
  s.byte_size = TiledSurfaceBytes(kWidth, kHeight, 4);
  s.width = kWidth;
  s.height = kHeight;
  s.row_length = kWidth;
  s.dest_info = static_cast<uint32_t>(state.range(0));
  std::vector<uint8_t> texels(kWidth * kHeight * 4);
  for (size_t i = 0; i < texels.size(); ++i) texels[i] = static_cast<uint8_t>(i * 7);
  std::vector<uint8_t> dest(s.byte_size);
  for (auto _ : state) {
    ScatterResolveTexels(texels.data(), dest.data(), s);
    benchmark::DoNotOptimize(dest.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kWidth * kHeight * 4);
}
// Endian mode 2, without and with the red/blue exchange.
BENCHMARK(BM_ScatterResolve720p)->Arg(2)->Arg(0x01000002);

}  // namespace
