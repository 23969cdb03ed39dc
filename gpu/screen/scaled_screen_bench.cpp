// The present's scaled screen: a 1280x720 front texture drawn letterboxed
// into a 1920x1080 swap-chain-sized texture through DrawScaledScreen, then
// submitted and waited for, against the plain copy of the same front
// texture into the same target, submitted and waited for the same way, in
// the same run (target: within 1.5x of the copy).
#include <benchmark/benchmark.h>

#include "gpu/renderer/renderer_state.h"
#include "gpu/renderer/video_device.h"
#include "gpu/screen/scaled_screen.h"
#include "gpu/targets/flush_commands.h"
#include "tests/support/renderer_fixture.h"

namespace {

std::unique_ptr<gfx::Texture> g_front, g_target;

std::unique_ptr<gfx::Texture> Texture(uint32_t width, uint32_t height) {
  gfx::TextureDesc d;
  d.width = width;
  d.height = height;
  d.usage = gfx::kTextureRenderTarget;
  d.layout = D3D12_RESOURCE_STATE_RENDER_TARGET;
  return GetRenderDevice()->CreateTexture(d);
}

bool Started() {
  static const bool started = [] {
    if (!testkit::StartTestRendererOnce()) return false;
    g_front = Texture(1280, 720);
    g_target = Texture(1920, 1080);
    return g_front && g_target;
  }();
  return started;
}

void BM_ScaledScreenPresent(benchmark::State& state) {
  if (!Started()) return state.SkipWithError("no renderer");
  for (auto _ : state) {
    if (!DrawScaledScreen(*FrameCommandList(), g_front.get(), 1280, 720, *g_target, 1920, 1080,
                          DXGI_FORMAT_R8G8B8A8_UNORM, 0))
      return state.SkipWithError("the scaled screen is not available");
    FlushCommands();
  }
}
BENCHMARK(BM_ScaledScreenPresent)->UseRealTime();

void BM_CopyPresent(benchmark::State& state) {
  if (!Started()) return state.SkipWithError("no renderer");
  for (auto _ : state) {
    gfx::CommandList& list = *FrameCommandList();
    list.Barriers(gfx::Stage::Copy, {},
                  {{g_front.get(), D3D12_RESOURCE_STATE_COPY_SOURCE}, {g_target.get(), D3D12_RESOURCE_STATE_COPY_DEST}});
    const gfx::Box box{0, 0, 0, 1280, 720, 1};
    list.CopyTextureRegion(gfx::CopyLocation::Of(g_target.get()), 0, 0, 0, gfx::CopyLocation::Of(g_front.get()), &box);
    FlushCommands();
  }
}
BENCHMARK(BM_CopyPresent)->UseRealTime();

}  // namespace
