// GetPipeline on a cache hit (the registers read, the key record built and
// hashed, one lookup) against XXH3-64 of a 96-byte record plus one
// std::unordered_map lookup, in the same run.
#include <benchmark/benchmark.h>

#include <unordered_map>

#include "gpu/command/gpu_register_file.h"
#include "gpu/edram/edram_registers.h"
#include "gpu/pipelines/get_pipeline.h"
#include "gpu/renderer/renderer_state.h"
#include "gpu/renderer/start_renderer.h"
#include "gpu/renderer/video_device.h"
#include "gpu/targets/edram_surfaces.h"
#include "gpu/xxh3.h"
#include "runtime/binding/shader_archive.h"
#include "tests/support/pm4_stream.h"
#include "tests/support/shader_archive_writer.h"
#include "tests/support/standin_shaders.h"

namespace {

// The inputs of one draw. The shader descriptions point into entries, so a filled Scene must stay
// where it is: a copy would still refer to the original's entries.
struct Scene {
  ShaderCacheEntry entries[2];
  ShaderDesc vertex, pixel;
  VertexInput input;
  EdramSurface* colour = nullptr;
  EdramSurface* depth = nullptr;
};

// The static's initialiser runs once, so a failed setup is remembered as null and not repeated.
// The archive string is static too, which keeps its bytes in place after setup.
Scene* Started() {
  static Scene* scene = []() -> Scene* {
    pm4test::FreshGpuState();
    static std::string archive = testkit::MakeShaderArchive({});
    ShaderArchive views;
    if (!CheckShaderArchive(reinterpret_cast<const uint8_t*>(archive.data()), archive.size(), &views)) return nullptr;
    SetShaderArchive(views);
    if (!CreateVideoDevice()) return nullptr;
    StartRenderer();
    if (!RendererReady()) return nullptr;
    auto* s = new Scene();
    std::vector<uint8_t>& blob = Renderer().dxil;
    const std::string codes[2] = {testkit::StandinVertexShader(), testkit::StandinColourPixelShader()};
    ShaderDesc* descs[2] = {&s->vertex, &s->pixel};
    for (int i = 0; i < 2; ++i) {
      // The offset is the blob's size before the append, so it has to be taken ahead of the insert
      // below.
      s->entries[i] = {uint64_t(0x100 + i), static_cast<uint32_t>(blob.size()), static_cast<uint32_t>(codes[i].size()),
                       {}};
      blob.insert(blob.end(), codes[i].begin(), codes[i].end());
      descs[i]->key = s->entries[i].key;
      descs[i]->pixel = i == 1;
      descs[i]->cache_entry = &s->entries[i];
    }
    // The first element is four 32-bit floats, 16 bytes, so the second starts at offset 16.
    s->input.elements = {{"POSITION", 0, 2, 0, 0}, {"TEXCOORD", 0, 2, 0, 16}};
    s->input.layout_hash = 0x77;
    GpuRegisterFile::Store(RB_SURFACE_INFO, 1280);
    GpuRegisterFile::Store(0x2104, 0xF);
    GpuRegisterFile::Store(0x2200, 0x36);
    GpuRegisterFile::Store(0x2201, 0x00010001);
    s->colour = GetEdramSurface(0, false, 64);
    s->depth = GetEdramSurface(0, true, 64);
    if (!s->colour || !s->depth) return nullptr;
    // Makes the pipeline during setup, which keeps its creation out of the timed loop.
    if (!GetPipeline(s->vertex, s->pixel, s->input, 4, s->colour, s->depth)) return nullptr;
    return s;
  }();
  return scene;
}

void BM_GetPipelineHit(benchmark::State& state) {
  Scene* s = Started();
  if (!s) return state.SkipWithError("no renderer");
  const uint64_t keyed = PipelineCache().keyed_lookups;
  for (auto _ : state) {
    benchmark::DoNotOptimize(GetPipeline(s->vertex, s->pixel, s->input, 4, s->colour, s->depth));
  }
  // Reads 0 when the last lookup answered all the timed calls, as no key was then built or hashed.
  state.counters["keyed"] = static_cast<double>(PipelineCache().keyed_lookups - keyed);
}
BENCHMARK(BM_GetPipelineHit);

void BM_Xxh3RecordAndLookup(benchmark::State& state) {
  uint64_t record[12];
  for (int i = 0; i < 12; ++i) record[i] = 0x9E3779B97F4A7C15ull * (i + 1);
  std::unordered_map<uint64_t, int> map;
  // Keys run from the hash itself upwards, so the entry for i = 0 is the one the loop finds.
  for (int i = 0; i < 64; ++i) map[XXH3_64bits(record, sizeof record) + i] = i;
  for (auto _ : state) {
    // Makes the compiler assume the record may have changed, so it can't hash once and reuse the
    // key.
    benchmark::DoNotOptimize(record);
    const uint64_t key = XXH3_64bits(record, sizeof record);
    benchmark::DoNotOptimize(map.find(key));
  }
}
BENCHMARK(BM_Xxh3RecordAndLookup);

}  // namespace
