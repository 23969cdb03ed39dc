// The present's scaled screen: a 1280x720 front texture drawn letterboxed
// into a 1920x1080 swap-chain-sized texture through DrawScaledScreen, then
// submitted and waited for, against the plain copy of the same front
// texture into the same target, submitted and waited for the same way, in
// the same run (target: within 1.5x of the copy).
//
// On a software rasterizer the pass's cost is its pixels: BM_FillPass (a
// constant colour) and BM_OneLoadPass (one Load per pixel) are the floor of
// any full-screen draw at 1920x1080 on the same device, and
// BM_PresentsAlternated runs all four in turn, round after round, and
// reports the medians of each and of the ratios to the copy and to the
// one-Load pass.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "gpu/dxbc/dxbc_container.h"
#include "gpu/dxbc/screen_shaders.h"

#include "gpu/renderer/renderer_state.h"
#include "gpu/renderer/texture_slots.h"
#include "gpu/renderer/video_device.h"
#include "gpu/screen/scaled_screen.h"
#include "gpu/targets/flush_commands.h"
#include "tests/support/renderer_fixture.h"

namespace {

constexpr D3D12_RESOURCE_STATES kShaderRead = static_cast<D3D12_RESOURCE_STATES>(
    int{D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE} | int{D3D12_RESOURCE_STATE_NON_PIXEL_SHADER_RESOURCE});

std::unique_ptr<gfx::Texture> g_front, g_target;
std::unique_ptr<gfx::Framebuffer> g_framebuffer;
std::unique_ptr<gfx::Shader> g_vertex, g_fill, g_one_load;
std::unique_ptr<gfx::GraphicsPipeline> g_fill_pipeline, g_one_load_pipeline;
uint32_t g_slot = 0;

// The floor passes' pixel shaders: a constant colour, or the texel at the
// pixel's position times two thirds (1920x1080 onto 1280x720), read with one
// Load from slot info.x of the 2D table.
std::vector<uint8_t> FloorPixelShader(bool load) {
  using namespace dxbc;
  Program p(D3D10_SB_PIXEL_SHADER);
  p.GlobalFlags(D3D10_SB_GLOBAL_FLAG_REFACTORING_ALLOWED);
  p.ConstantBuffer(0, 2, 2, 16, 4);
  p.Resource(0, D3D10_SB_RESOURCE_DIMENSION_TEXTURE2D, D3D10_SB_RETURN_TYPE_FLOAT, 0, kUnboundedRange, 0);
  p.InputPsSiv(0, kXY, kInterpolationLinearScreen, D3D10_SB_NAME_POSITION);
  p.Output(0, kXYZW);
  p.Temps(3);
  if (load) {
    p.Mul(TempDst(0, kXY), InputSrc(0, "xyxx"), ImmFloat(2.0f / 3, 2.0f / 3, 0, 0));
    p.Emit(D3D10_SB_OPCODE_FTOI, {TempDst(0, kXY), TempSrc(0, "xyxx")});
    p.Mov(TempDst(0, kZ | kW), ImmUint(0, 0, 0, 0));
    p.Mov(TempDst(2, kX), ConstantSrc(0, 2, 0, "xxxx"));
    const Operand slot = TempComponent(2, 'x');
    p.Ld(TempDst(1, kXYZW), TempSrc(0), ResourceSrc(0, 0, &slot));
    p.Mov(OutputDst(0, kXYZW), TempSrc(1));
  } else {
    p.Mov(OutputDst(0, kXYZW), ImmFloat(0.25f, 0.5f, 0.75f, 1));
  }
  p.Ret();
  return WriteShader({{"SV_Position", 0, SystemValue::Position, kComponentFloat, 0, kXYZW, kXY}},
                     {{"SV_Target", 0, SystemValue::Target, kComponentFloat, 0, kXYZW, 0}}, p);
}

std::unique_ptr<gfx::GraphicsPipeline> FloorPipeline(std::unique_ptr<gfx::Shader>& pixel, bool load) {
  gfx::Device& device = *GetRenderDevice();
  const std::vector<uint8_t> code = FloorPixelShader(load);
  pixel = device.CreateShader(code.data(), code.size(), "PS", gfx::ShaderFormat::Dxbc);
  if (!pixel) return nullptr;
  gfx::GraphicsPipelineDesc d;
  d.layout = Renderer().layout.get();
  d.vertex = g_vertex.get();
  d.pixel = pixel.get();
  d.colour_formats = {DXGI_FORMAT_R8G8B8A8_UNORM};
  return device.CreateGraphicsPipeline(d);
}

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
    if (!g_front || !g_target) return false;
    g_framebuffer = GetRenderDevice()->CreateFramebuffer({g_target.get()}, nullptr);
    const std::vector<uint8_t> vertex = dxbc::ScreenVertexShader();
    g_vertex = GetRenderDevice()->CreateShader(vertex.data(), vertex.size(), "VS", gfx::ShaderFormat::Dxbc);
    g_slot = AllocDescriptorSlot(0);
    if (!g_framebuffer || !g_vertex || g_slot == 0) return false;
    g_fill_pipeline = FloorPipeline(g_fill, false);
    g_one_load_pipeline = FloorPipeline(g_one_load, true);
    return g_fill_pipeline && g_one_load_pipeline;
  }();
  return started;
}

bool ScaledPresent() {
  if (!DrawScaledScreen(*FrameCommandList(), g_front.get(), 1280, 720, *g_target, 1920, 1080,
                        DXGI_FORMAT_R8G8B8A8_UNORM, 0))
    return false;
  FlushCommands();
  return true;
}

void CopyPresent() {
  gfx::CommandList& list = *FrameCommandList();
  list.Barriers(gfx::Stage::Copy, {},
                {{g_front.get(), D3D12_RESOURCE_STATE_COPY_SOURCE}, {g_target.get(), D3D12_RESOURCE_STATE_COPY_DEST}});
  const gfx::Box box{0, 0, 0, 1280, 720, 1};
  list.CopyTextureRegion(gfx::CopyLocation::Of(g_target.get()), 0, 0, 0, gfx::CopyLocation::Of(g_front.get()), &box);
  FlushCommands();
}

// One floor pass over the whole 1920x1080 target, submitted and waited for.
void FloorPass(const gfx::GraphicsPipeline& pipeline) {
  RendererState& r = Renderer();
  gfx::CommandList& list = *FrameCommandList();
  r.sets[TextureSet2D]->SetTexture(g_slot, g_front.get(), kShaderRead);
  list.Barriers(gfx::Stage::Graphics, {},
                {{g_front.get(), kShaderRead}, {g_target.get(), D3D12_RESOURCE_STATE_RENDER_TARGET}});
  list.SetFramebuffer(g_framebuffer.get());
  list.SetGraphicsPipelineLayout(r.layout.get());
  for (uint32_t i = 0; i < kRendererSetCount; ++i) list.SetGraphicsDescriptorSet(r.sets[i].get(), i);
  const gfx::Viewport viewport{0, 0, 1920, 1080, 0, 1};
  list.SetViewports(&viewport, 1);
  const gfx::Rect all{0, 0, 1920, 1080};
  list.SetScissors(&all, 1);
  list.SetPipeline(&pipeline);
  list.SetPrimitiveTopology(D3D_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
  const UploadAllocation at = AllocUpload(r.upload, sizeof(dxbc::ScreenBlock), 256);
  if (at.address) {
    dxbc::ScreenBlock block{};
    block.info[0] = g_slot;
    std::memcpy(at.address, &block, sizeof block);
    list.SetGraphicsRootDescriptor(r.slots[r.current_slot].upload.get(), at.offset, 2);
  }
  list.DrawInstanced(3, 1, 0, 0);
  FlushCommands();
}

void BM_ScaledScreenPresent(benchmark::State& state) {
  if (!Started()) return state.SkipWithError("no renderer");
  for (auto _ : state)
    if (!ScaledPresent()) return state.SkipWithError("the scaled screen is not available");
}
BENCHMARK(BM_ScaledScreenPresent)->UseRealTime();

void BM_CopyPresent(benchmark::State& state) {
  if (!Started()) return state.SkipWithError("no renderer");
  for (auto _ : state) CopyPresent();
}
BENCHMARK(BM_CopyPresent)->UseRealTime();

void BM_FillPass(benchmark::State& state) {
  if (!Started()) return state.SkipWithError("no renderer");
  for (auto _ : state) FloorPass(*g_fill_pipeline);
}
BENCHMARK(BM_FillPass)->UseRealTime();

void BM_OneLoadPass(benchmark::State& state) {
  if (!Started()) return state.SkipWithError("no renderer");
  for (auto _ : state) FloorPass(*g_one_load_pipeline);
}
BENCHMARK(BM_OneLoadPass)->UseRealTime();

double Median(std::vector<double>& v) {
  std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
  return v[v.size() / 2];
}

// One iteration is a round of the four, each timed on its own; the round's
// order turns by one every round.
void BM_PresentsAlternated(benchmark::State& state) {
  if (!Started()) return state.SkipWithError("no renderer");
  std::vector<double> ms[4], scaled_over_copy, one_load_over_copy, scaled_over_one_load;
  uint32_t round = 0;
  for (auto _ : state) {
    double took[4];
    for (uint32_t i = 0; i < 4; ++i) {
      const uint32_t which = (i + round) % 4;
      const auto start = std::chrono::steady_clock::now();
      if (which == 0) {
        if (!ScaledPresent()) return state.SkipWithError("the scaled screen is not available");
      } else if (which == 1) {
        CopyPresent();
      } else {
        FloorPass(which == 2 ? *g_fill_pipeline : *g_one_load_pipeline);
      }
      took[which] = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    for (uint32_t k = 0; k < 4; ++k) ms[k].push_back(took[k]);
    scaled_over_copy.push_back(took[0] / took[1]);
    one_load_over_copy.push_back(took[3] / took[1]);
    scaled_over_one_load.push_back(took[0] / took[3]);
    ++round;
  }
  state.counters["scaled_ms"] = Median(ms[0]);
  state.counters["copy_ms"] = Median(ms[1]);
  state.counters["fill_ms"] = Median(ms[2]);
  state.counters["one_load_ms"] = Median(ms[3]);
  state.counters["scaled_over_copy"] = Median(scaled_over_copy);
  state.counters["one_load_over_copy"] = Median(one_load_over_copy);
  // The shaded passes slow down alike when other programs take the CPU; the
  // copy hardly does, so this ratio moves least with the machine's load.
  state.counters["scaled_over_one_load"] = Median(scaled_over_one_load);
}
BENCHMARK(BM_PresentsAlternated)->Iterations(60)->UseRealTime();

}  // namespace
