// LoadShader (SelectShader) of a registered 2048-word pixel microcode: one
// XXH3 over the words and one lookup under the registry's lock, against
// XXH3-64 of the same words, in the same run.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "gpu/draw/active_shaders.h"
#include "gpu/xxh3.h"

namespace {

std::vector<uint32_t> Words() {
  std::vector<uint32_t> w(2048);
  for (uint32_t i = 0; i < w.size(); ++i) w[i] = i * 2654435761u;
  return w;
}

void BM_LoadShader2048(benchmark::State& state) {
  static const std::vector<uint32_t> words = Words();
  ResetShadersForTests();
  auto desc = std::make_shared<ShaderDesc>();
  desc->pixel = true;
  Shaders().by_key.emplace(MicrocodeKey(words.data(), 2048), desc);
  for (auto _ : state) SelectShader(1, words.data(), 2048);
  if (ActiveShaders().pixel != desc) state.SkipWithError("the shader was not found");
  ResetShadersForTests();
  state.SetBytesProcessed(int64_t{2048} * 4 * state.iterations());
}
BENCHMARK(BM_LoadShader2048);

void BM_Xxh3Of2048Words(benchmark::State& state) {
  static const std::vector<uint32_t> words = Words();
  for (auto _ : state) benchmark::DoNotOptimize(XXH3_64bits(words.data(), 2048 * 4));
  state.SetBytesProcessed(int64_t{2048} * 4 * state.iterations());
}
BENCHMARK(BM_Xxh3Of2048Words);

}  // namespace
