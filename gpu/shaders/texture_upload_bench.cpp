// Untiling and texel conversion of texture uploads, each against memcpy of
// the same bytes in the same run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "gpu/shaders/texture_upload.h"

namespace {

constexpr uint32_t kBase = 0x01000000;

TextureLayout Layout(uint32_t format, bool tiled) {
  TextureFetchFields f;
  f.type = 2;
  f.format = format;
  f.width = f.height = 1024;
  f.tiled = tiled;
  f.pitch_field = 1024 / 32;
  f.base_address = kBase;
  f.endian = 2;
  return ComputeTextureLayout(f, *FindTextureFormat(format));
}

void Fill(std::vector<uint8_t>& v) {
  for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<uint8_t>(i * 131 + (i >> 12));
}

void BM_MemcpyBytes(benchmark::State& state) {
  std::vector<uint8_t> src(static_cast<size_t>(state.range(0))), dst(src.size());
  Fill(src);
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), src.size());
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_MemcpyBytes)->Arg(1024 * 1024 * 2)->Arg(1024 * 1024 * 4);

void RunFill(benchmark::State& state, const TextureLayout& layout, uint32_t source_bytes) {
  const TextureLevel& level = layout.levels[0];
  std::vector<uint8_t> src(level.size);
  Fill(src);
  TextureRegion r;
  r.blocks_wide = r.blocks_high = 1024;
  r.row_pitch = 1024 * 4;
  std::vector<uint8_t> dst(uint64_t{r.row_pitch} * 1024);
  for (auto _ : state) {
    FillTextureRegion(layout, level, src.data(), src.size(), r, dst.data());
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 1024 * 1024 * source_bytes);
}

// 1024 x 1024 RGBA8, 2D-tiled, big-endian: 4 MiB in, 4 MiB out.
void BM_UntileRgba8_1024(benchmark::State& state) { RunFill(state, Layout(6, true), 4); }
BENCHMARK(BM_UntileRgba8_1024);

// 1024 x 1024 linear 5-6-5 to RGBA8: 2 MiB in, 4 MiB out (bytes counted: the 2 MiB read).
void BM_Rgb565ToRgba8_1024(benchmark::State& state) { RunFill(state, Layout(4, false), 2); }
BENCHMARK(BM_Rgb565ToRgba8_1024);

// The same texels 2D-tiled (untiled a tile row at a time, converted on the way).
void BM_TiledRgb565ToRgba8_1024(benchmark::State& state) { RunFill(state, Layout(4, true), 2); }
BENCHMARK(BM_TiledRgb565ToRgba8_1024);

// 1-5-5-5 and 4-4-4-4, linear and tiled.
void BM_Argb1555ToRgba8_1024(benchmark::State& state) { RunFill(state, Layout(3, false), 2); }
BENCHMARK(BM_Argb1555ToRgba8_1024);
void BM_TiledArgb1555ToRgba8_1024(benchmark::State& state) { RunFill(state, Layout(3, true), 2); }
BENCHMARK(BM_TiledArgb1555ToRgba8_1024);
void BM_Argb4444ToRgba8_1024(benchmark::State& state) { RunFill(state, Layout(15, false), 2); }
BENCHMARK(BM_Argb4444ToRgba8_1024);
void BM_TiledArgb4444ToRgba8_1024(benchmark::State& state) { RunFill(state, Layout(15, true), 2); }
BENCHMARK(BM_TiledArgb4444ToRgba8_1024);

}  // namespace
