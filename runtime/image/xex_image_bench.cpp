// ParseXex on a basic-compressed 20 MB image (code-like data with zero runs)
// against a plain memcpy of the same 20 MB. (The folder's benchmark program
// has one main, in another file of the folder.)
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "runtime/image/xex_image.h"
#include "tests/support/xex_writer.h"

namespace {

constexpr uint32_t kImageSize = 20 * 1024 * 1024;

const std::vector<uint8_t>& BasicFile() {
  static const std::vector<uint8_t> file = [] {
    std::vector<uint8_t> image = testkit::MakePeImage(kImageSize);
    // Half the image is data in 64 KB stretches, the rest zero runs.
    for (size_t at = 0x10000; at < image.size(); at += 0x20000) {
      for (size_t i = at; i < at + 0x10000 && i < image.size(); ++i) {
        image[i] = static_cast<uint8_t>(i * 13 + 1) | 1;
      }
    }
    testkit::XexOptions o;
    o.image_size = kImageSize;
    o.compression = testkit::XexCompression::kBasic;
    return testkit::WriteXex(o, image);
  }();
  return file;
}

void BM_ParseXexBasic20MB(benchmark::State& state) {
  const std::vector<uint8_t>& file = BasicFile();
  for (auto _ : state) {
    ParsedImage image = ParseXex(file.data(), file.size());
    benchmark::DoNotOptimize(image.bytes.data());
    if (image.size != kImageSize) state.SkipWithError("parse failed");
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kImageSize);
}
BENCHMARK(BM_ParseXexBasic20MB)->Unit(benchmark::kMillisecond);

void BM_Memcpy20MB(benchmark::State& state) {
  std::vector<uint8_t> from(kImageSize, 0x5A);
  std::vector<uint8_t> to(kImageSize);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), kImageSize);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kImageSize);
}
BENCHMARK(BM_Memcpy20MB)->Unit(benchmark::kMillisecond);

// What a fresh zeroed 20 MB image buffer costs alone (the parse makes one).
void BM_ZeroedBuffer20MB(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<uint8_t> bytes(kImageSize);
    benchmark::DoNotOptimize(bytes.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kImageSize);
}
BENCHMARK(BM_ZeroedBuffer20MB)->Unit(benchmark::kMillisecond);

}  // namespace
