// Converting 1 MB of endian-mode-2 vertex words (big-endian words, as the
// games store them) into an upload buffer, against memcpy of the same bytes
// in the same run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "gpu/draw/vertex_upload.h"

namespace {

constexpr uint32_t kWords = 1 << 18;  // 1 MB

std::vector<uint32_t>& Source() {
  static std::vector<uint32_t> words = [] {
    std::vector<uint32_t> w(kWords);
    for (uint32_t i = 0; i < kWords; ++i) w[i] = i * 2654435761u;
    return w;
  }();
  return words;
}

void BM_ConvertVertexWordsMode2(benchmark::State& state) {
  std::vector<uint32_t> upload(kWords);
  const uint8_t* from = reinterpret_cast<const uint8_t*>(Source().data());
  for (auto _ : state) {
    ConvertVertexWords(from, kWords, 2, upload.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t{kWords} * 4 * state.iterations());
}
BENCHMARK(BM_ConvertVertexWordsMode2);

void BM_MemcpyVertexWords(benchmark::State& state) {
  std::vector<uint32_t> upload(kWords);
  for (auto _ : state) {
    std::memcpy(upload.data(), Source().data(), size_t{kWords} * 4);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t{kWords} * 4 * state.iterations());
}
BENCHMARK(BM_MemcpyVertexWords);

}  // namespace
