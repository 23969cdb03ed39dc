// The XPR2 picture conversions, each beside memcpy of the same bytes in the
// same run: decoding a tiled 512 x 512 32-bit colour file and a tiled
// 512 x 512 DXT5 file against copying their texel bytes, and making a file
// against copying the 1 MB picture; each into a buffer reused between calls.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "mods/xpr/xpr_picture.h"
#include "tests/support/xpr_writer.h"

namespace {

std::vector<uint8_t> Filled(size_t n) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i * 131 + (i >> 12));
  return v;
}

std::vector<uint8_t> File(uint32_t format) {
  testkit::XprShape s;
  s.format = format;
  s.tiled = true;
  s.endian = 2;
  const size_t units = size_t{testkit::XprUnitsPerRow(s)} * testkit::XprRows(s);
  return testkit::WriteXpr(s, Filled(units * testkit::XprUnitBytes(format)));
}

void CopyBytes(benchmark::State& state, size_t n) {
  const std::vector<uint8_t> src = Filled(n);
  std::vector<uint8_t> dst(n);
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), n);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * n));
}

// Into one picture reused from call to call, as memcpy writes into one
// destination.
void Decode(benchmark::State& state, uint32_t format) {
  const std::vector<uint8_t> file = File(format);
  std::vector<uint8_t> picture;
  for (auto _ : state) {
    mods::DecodeXprPicture(file, picture);
    benchmark::DoNotOptimize(picture.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * (file.size() - 96)));
}

// 512 x 512 texels of 4 bytes: 1 MB of texels.
void BM_MemcpyColourTexels(benchmark::State& state) { CopyBytes(state, 512 * 512 * 4); }
BENCHMARK(BM_MemcpyColourTexels);
void BM_DecodeTiledColour512(benchmark::State& state) { Decode(state, 6); }
BENCHMARK(BM_DecodeTiledColour512);

// 128 x 128 blocks of 16 bytes: 256 KB of texels.
void BM_MemcpyDxt5Texels(benchmark::State& state) { CopyBytes(state, 128 * 128 * 16); }
BENCHMARK(BM_MemcpyDxt5Texels);
void BM_DecodeTiledDxt5_512(benchmark::State& state) { Decode(state, 20); }
BENCHMARK(BM_DecodeTiledDxt5_512);

void BM_MemcpyPicture(benchmark::State& state) { CopyBytes(state, mods::kPictureBytes); }
BENCHMARK(BM_MemcpyPicture);
void BM_MakeXprPicture(benchmark::State& state) {
  const std::vector<uint8_t> picture = Filled(mods::kPictureBytes);
  std::vector<uint8_t> file;
  for (auto _ : state) {
    mods::MakeXprPicture(picture, file);
    benchmark::DoNotOptimize(file.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * mods::kPictureBytes));
}
BENCHMARK(BM_MakeXprPicture);

// The forms that return a new vector each call, for the allocation's share.
void BM_DecodeTiledColour512NewVector(benchmark::State& state) {
  const std::vector<uint8_t> file = File(6);
  for (auto _ : state) {
    std::vector<uint8_t> picture = mods::DecodeXprPicture(file);
    benchmark::DoNotOptimize(picture.data());
  }
}
BENCHMARK(BM_DecodeTiledColour512NewVector);
void BM_MakeXprPictureNewVector(benchmark::State& state) {
  const std::vector<uint8_t> picture = Filled(mods::kPictureBytes);
  for (auto _ : state) {
    std::vector<uint8_t> file = mods::MakeXprPicture(picture);
    benchmark::DoNotOptimize(file.data());
  }
}
BENCHMARK(BM_MakeXprPictureNewVector);

// What every conversion pays before its first texel: a new zeroed 1 MB
// result (fresh pages each time under Wine).
void BM_AllocatePicture(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<uint8_t> v(mods::kPictureBytes);
    benchmark::DoNotOptimize(v.data());
  }
}
BENCHMARK(BM_AllocatePicture);

}  // namespace
