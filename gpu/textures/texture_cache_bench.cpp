// The texture cache against what it replaces, in the same run:
// - a 1024x1024 tiled 8_8_8_8 texture changed every frame through
//   BindTextures (the hash, the untiling into the frame's upload buffer and
//   the copy into the texture) against memcpy of the same bytes into the
//   upload buffer and the same barriers and CopyTextureRegion issued directly;
// - BindTextures of an unchanged cached texture (again within the frame, and
//   its once-a-frame check) against one std::unordered_map lookup.
#include <benchmark/benchmark.h>

#include <cstring>
#include <unordered_map>

#include "gpu/renderer/renderer_state.h"
#include "gpu/targets/flush_commands.h"
#include "gpu/textures/texture_cache.h"
#include "gpu/textures/texture_rules.h"
#include "runtime/memory/guest_bytes.h"
#include "runtime/memory/guest_memory.h"
#include "tests/support/bench_renderer.h"
#include "tests/support/direct_commands.h"
#include "tests/support/pm4_stream.h"

namespace {

constexpr uint32_t kSize = 1024;
constexpr uint32_t kBytes = kSize * kSize * 4;
constexpr uint32_t kFlushEvery = 32;  // frames recorded before the list is run and the upload buffer reused

pm4test::PhysicalBlock g_large, g_small;

bool Started() {
  static const bool started = [] {
    if (!testkit::StartBenchRenderer()) return false;
    g_large = pm4test::AllocPhysical(kBytes);
    g_small = pm4test::AllocPhysical(64 * 64 * 4);
    if (g_large.guest == 0 || g_small.guest == 0) return false;
    for (uint32_t i = 0; i < kBytes; i += 4) StoreBE32(GuestToHost(g_large.guest + i), i * 2654435761u);
    return true;
  }();
  return started;
}

TextureFetchConstant Fetch(uint32_t physical, uint32_t size) {
  TextureFetchConstant c;
  c.words[0] = 2 | (size / 32) << 22 | 1u << 31;
  c.words[1] = 6 | 2u << 6 | physical;
  c.words[2] = (size - 1) | (size - 1) << 13;
  c.words[3] = 0x688u << 1;
  c.words[5] = 1u << 9;
  return c;
}

// Runs what was recorded and starts the upload buffer again, outside the timing.
void FlushPaused(benchmark::State& state) {
  state.PauseTiming();
  FlushCommands();
  Renderer().upload.Reset();
  state.ResumeTiming();
}

void BM_BindTexturesChangedEveryFrame1024(benchmark::State& state) {
  if (!Started()) return state.SkipWithError("no renderer");
  const TextureFetchConstant fetch = Fetch(g_large.physical, kSize);
  uint32_t heap = 0;
  uint32_t n = 0;
  for (auto _ : state) {
    Renderer().frame_number += 1;
    StoreBE32(GuestToHost(g_large.guest + 4 * (n % 1024)), n);  // the CPU's change of this frame
    benchmark::DoNotOptimize(BindTextures(&fetch, &heap));
    if (++n % kFlushEvery == 0) FlushPaused(state);
  }
  FlushPaused(state);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kBytes);
}
BENCHMARK(BM_BindTexturesChangedEveryFrame1024)->UseRealTime();

void BM_MemcpyAndCopyDirect1024(benchmark::State& state) {
  if (!Started()) return state.SkipWithError("no renderer");
  const TextureFetchConstant fetch = Fetch(g_large.physical, kSize);
  uint32_t heap = 0;
  BindTextures(&fetch, &heap);
  auto it = TextureCache().textures.find(TextureKey(fetch));
  if (it == TextureCache().textures.end()) return state.SkipWithError("no texture");
  ID3D12Resource* texture = it->second.texture->native();
  const D3D12_RESOURCE_STATES resting = it->second.texture->layout();
  const uint8_t* source = GuestToHost(g_large.guest);
  uint32_t n = 0;
  for (auto _ : state) {
    RendererState& r = Renderer();
    ID3D12GraphicsCommandList* list = FrameCommandList()->native();
    const UploadAllocation at = AllocUpload(r.upload, kBytes, 512);
    std::memcpy(at.address, source, kBytes);
    testkit::TransitionDirect(list, texture, resting, D3D12_RESOURCE_STATE_COPY_DEST);
    D3D12_TEXTURE_COPY_LOCATION to{}, from{};
    to.pResource = texture;
    to.Type = D3D12_TEXTURE_COPY_TYPE_SUBRESOURCE_INDEX;
    from.pResource = r.slots[r.current_slot].upload->native();
    from.Type = D3D12_TEXTURE_COPY_TYPE_PLACED_FOOTPRINT;
    from.PlacedFootprint.Offset = at.offset;
    from.PlacedFootprint.Footprint = {DXGI_FORMAT_R8G8B8A8_UNORM, kSize, kSize, 1, kSize * 4};
    list->CopyTextureRegion(&to, 0, 0, 0, &from, nullptr);
    testkit::TransitionDirect(list, texture, D3D12_RESOURCE_STATE_COPY_DEST, resting);
    if (++n % kFlushEvery == 0) FlushPaused(state);
  }
  FlushPaused(state);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kBytes);
}
BENCHMARK(BM_MemcpyAndCopyDirect1024)->UseRealTime();

// Many draws of a frame bind the same texture: after the first, a key and a lookup.
void BM_BindTexturesCachedSameFrame(benchmark::State& state) {
  if (!Started()) return state.SkipWithError("no renderer");
  const TextureFetchConstant fetch = Fetch(g_small.physical, 64);
  uint32_t heap = 0;
  BindTextures(&fetch, &heap);
  for (auto _ : state) benchmark::DoNotOptimize(BindTextures(&fetch, &heap));
  FlushCommands();
}
BENCHMARK(BM_BindTexturesCachedSameFrame);

// The first bind of each frame: the fingerprint check of the unchanged texture.
void BM_BindTexturesCachedNewFrame(benchmark::State& state) {
  if (!Started()) return state.SkipWithError("no renderer");
  const TextureFetchConstant fetch = Fetch(g_small.physical, 64);
  uint32_t heap = 0;
  BindTextures(&fetch, &heap);
  for (auto _ : state) {
    Renderer().frame_number += 1;
    benchmark::DoNotOptimize(BindTextures(&fetch, &heap));
  }
  FlushCommands();
}
BENCHMARK(BM_BindTexturesCachedNewFrame);

void BM_UnorderedMapLookup(benchmark::State& state) {
  std::unordered_map<uint64_t, uint32_t> map;
  for (uint64_t k = 0; k < 64; ++k) map[k * 0x9E3779B97F4A7C15ull] = static_cast<uint32_t>(k);
  uint64_t key = 7 * 0x9E3779B97F4A7C15ull;
  for (auto _ : state) {
    benchmark::DoNotOptimize(key);
    benchmark::DoNotOptimize(map.find(key)->second);
  }
}
BENCHMARK(BM_UnorderedMapLookup);

}  // namespace
