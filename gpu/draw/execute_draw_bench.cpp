// A frame of 5000 indexed draws of the game's own shaders (one pipeline,
// the constants changed every 10 draws, six 16-bit indices of their own per
// draw over one 64-vertex buffer) through RunDraw, against the same draws
// recorded directly with Direct3D 12 calls in the same run: the same state
// and draw calls, the vertex data copied once a frame, the indices and the
// per-draw constant blocks copied for every draw, the two constant groups
// every 10 draws. Each pair is measured twice: recording alone, and the
// whole frame with its submission and the wait for the GPU (whose time on
// the software rasterizer varies with the machine's load: three runs each).
#include <benchmark/benchmark.h>

#include <bit>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "gpu/command/command_processor.h"
#include "gpu/command/gpu_register_file.h"
#include "gpu/draw/active_shaders.h"
#include "gpu/draw/build_vertex_input.h"
#include "gpu/draw/execute_draw.h"
#include "gpu/draw/game_draw.h"
#include "gpu/edram/edram_registers.h"
#include "gpu/gfx/framebuffer.h"
#include "gpu/pipelines/get_pipeline.h"
#include "gpu/renderer/frame_slots.h"
#include "gpu/renderer/renderer_state.h"
#include "gpu/renderer/start_renderer.h"
#include "gpu/renderer/video_device.h"
#include "gpu/targets/edram_surfaces.h"
#include "gpu/targets/flush_commands.h"
#include "runtime/binding/shader_archive.h"
#include "tests/support/direct_commands.h"
#include "tests/support/renderer_fixture.h"
#include "tests/support/pm4_stream.h"
#include "tests/support/shader_archive_writer.h"
#include "tests/support/standin_shaders.h"

namespace {

constexpr uint32_t kDraws = 5000, kConstantPeriod = 10, kIndicesPerDraw = 6;
constexpr uint32_t kVertices = 64, kVertexDwords = kVertices * 4;
constexpr uint32_t kTriangleList = 4;

uint32_t Bits(float f) { return std::bit_cast<uint32_t>(f); }

struct Scene {
  std::vector<std::unique_ptr<ShaderCacheEntry>> entries;
  std::shared_ptr<ShaderDesc> vertex, pixel;
  pm4test::PhysicalBlock vertices, indices;
  std::vector<uint16_t> index_list;    // the indices of every draw, in order
  std::vector<uint32_t> vertex_words;  // the vertices as the host uses them
  EdramSurface* colour = nullptr;
  EdramSurface* depth = nullptr;
  const gfx::GraphicsPipeline* pipeline = nullptr;
  bool ready = false;
};

DrawPacket Packet(const Scene& s, uint32_t draw) {
  DrawPacket p;
  p.primitive_type = kTriangleList;
  p.index_count = kIndicesPerDraw;
  p.source_select = 0;
  p.index_base = s.indices.physical + draw * kIndicesPerDraw * 2;
  p.index_endian = 1;  // big-endian halves
  return p;
}

void ChangeConstants(uint32_t draw) {
  // What a game's constant writes do: new values (in c1, which the shaders
  // don't read, so the picture stays the same), counted as a change.
  GpuRegisterFile::Store(kRegPixelAluConstants + 4, Bits(static_cast<float>(draw)));
  GpuRegisterFile::Store(kRegAluConstants + 4, Bits(static_cast<float>(draw)));
  ++TheCommandProcessor().constant_changes[0];
  ++TheCommandProcessor().constant_changes[1];
}

// One frame through the renderer: a new frame's commands, the draws.
void RecordFrame(const Scene& s) {
  ClearFrameCommandsBegun();
  ++Renderer().frame_number;
  BeginFrameCommands();
  for (uint32_t i = 0; i < kDraws; ++i) {
    if (i % kConstantPeriod == 0) ChangeConstants(i);
    RunDraw(Packet(s, i));
  }
}

Scene& TheScene() {
  static Scene* scene = [] {
    auto* s = new Scene();
    pm4test::FreshGpuState();
    static std::string archive = testkit::MakeShaderArchive({});
    ShaderArchive views;
    if (!CheckShaderArchive(reinterpret_cast<const uint8_t*>(archive.data()), archive.size(), &views)) return s;
    SetShaderArchive(views);
    if (!CreateVideoDevice()) return s;
    StartRenderer();
    if (!RendererReady()) return s;
    const testkit::DrawShaderPair pair = testkit::UseFetchingDrawShaders(s->entries);
    s->vertex = pair.vertex;
    s->pixel = pair.pixel;
    ActiveShaderState& a = ActiveShaders();
    a.key[0] = 0x1000;
    a.key[1] = 0x2000;

    testkit::SetPlainDrawRegisters();
    const float green[4] = {0, 1, 0, 1};
    for (uint32_t i = 0; i < 4; ++i) GpuRegisterFile::Store(kRegPixelAluConstants + i, Bits(green[i]));

    // 16 small quads of four vertices each, in a row near the top left.
    for (uint32_t q = 0; q < kVertices / 4; ++q) {
      const float x0 = -0.95f + 0.02f * static_cast<float>(q), y0 = 0.9f, d = 0.01f;
      const float corners[4][2] = {{x0, y0}, {x0 + d, y0}, {x0 + d, y0 + d}, {x0, y0 + d}};
      for (const auto& c : corners) s->vertex_words.insert(s->vertex_words.end(), {Bits(c[0]), Bits(c[1]), 0, Bits(1)});
    }
    s->vertices = pm4test::AllocPhysical(kVertexDwords * 4);
    pm4test::Put(s->vertices, s->vertex_words);
    GpuRegisterFile::Store(kRegFetchConstants, s->vertices.physical | 3);
    GpuRegisterFile::Store(kRegFetchConstants + 1, kVertexDwords << 2 | 2);

    // Draw i: the quad (i mod 16) as two triangles.
    for (uint32_t i = 0; i < kDraws; ++i) {
      const uint16_t b = static_cast<uint16_t>((i % (kVertices / 4)) * 4);
      s->index_list.insert(s->index_list.end(), {b, uint16_t(b + 1), uint16_t(b + 2), b, uint16_t(b + 2),
                                                 uint16_t(b + 3)});
    }
    std::vector<uint32_t> words(s->index_list.size() / 2);
    for (size_t i = 0; i < s->index_list.size(); ++i)
      words[i / 2] |= uint32_t{s->index_list[i]} << (i % 2 ? 0 : 16);
    s->indices = pm4test::AllocPhysical(static_cast<uint32_t>(words.size() * 4));
    pm4test::Put(s->indices, words);

    // A frame to make the surfaces, the pipeline and the framebuffer.
    RecordFrame(*s);
    FlushCommands();
    if (GameDraws().recorded != kDraws) return s;
    s->colour = GetEdramSurface(0, false, 720);
    s->depth = GetEdramSurface(0, true, 720);
    const VertexInput* input = BuildVertexInput();
    if (!input || !s->colour || !s->depth) return s;
    s->pipeline = GetPipeline(*s->vertex, *s->pixel, *input, kTriangleList, s->colour, s->depth);
    s->ready = s->pipeline != nullptr;
    return s;
  }();
  return *scene;
}

// The renderer's frame, recorded and then dropped without running.
void BM_ExecuteDraw5000Recorded(benchmark::State& state) {
  Scene& s = TheScene();
  if (!s.ready) return state.SkipWithError("no renderer");
  gfx::CommandList& list = *Renderer().slots[Renderer().current_slot].list;
  TakeDrawCycles();
  for (auto _ : state) {
    RecordFrame(s);
    list.EndCommandList();
    Edram().current_framebuffer = nullptr;  // the next list binds its targets again
  }
  // The shares of the draws' time that the periodic report would show.
  const DrawCycles c = TakeDrawCycles();
  const double all = c.draws ? static_cast<double>(c.draws) : 1.0;
  state.counters["indices"] = static_cast<double>(c.indices) / all;
  state.counters["vertices"] = static_cast<double>(c.vertex_upload) / all;
  state.counters["constants"] = static_cast<double>(c.constants) / all;
  state.counters["recording"] = static_cast<double>(c.recording) / all;
  RecordFrame(s);
  FlushCommands();
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kDraws);
}
BENCHMARK(BM_ExecuteDraw5000Recorded)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_ExecuteDraw5000Frame(benchmark::State& state) {
  Scene& s = TheScene();
  if (!s.ready) return state.SkipWithError("no renderer");
  for (auto _ : state) {
    RecordFrame(s);
    FlushCommands();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kDraws);
}
BENCHMARK(BM_ExecuteDraw5000Frame)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

// The same draws with Direct3D 12's own calls.
struct Direct {
  explicit Direct(const Scene& s) : scene(s), commands(GetRenderDevice()->native()) {
    ID3D12Device* device = GetRenderDevice()->native();
    upload = testkit::DirectBuffer(device, D3D12_HEAP_TYPE_UPLOAD, kUploadBytes, D3D12_RESOURCE_STATE_GENERIC_READ);
    void* mapped = nullptr;
    if (upload) upload->Map(0, nullptr, &mapped);
    base = static_cast<uint8_t*>(mapped);
    // The constant groups as the host holds them, and the per-draw blocks.
    groups.assign(2048, 0);
    const float green[4] = {0, 1, 0, 1};
    std::memcpy(groups.data() + 1024, green, sizeof green);
    shared.assign(192 + 64, 0);
  }

  // Bytes of the upload buffer, aligned, copied from `from`.
  uint64_t Put(const void* from, uint64_t size, uint64_t alignment) {
    used = (used + alignment - 1) & ~(alignment - 1);
    const uint64_t at = used;
    std::memcpy(base + at, from, size);
    used += size;
    return at;
  }

  void Record() {
    ID3D12GraphicsCommandList* list = commands.list.Get();
    const gfx::Framebuffer* fb = Edram().framebuffers.begin()->second.get();
    const RendererState& r = Renderer();
    const gfx::PipelineLayout& layout = *r.layout;
    const D3D12_GPU_VIRTUAL_ADDRESS gpu = upload->GetGPUVirtualAddress();
    used = 0;
    commands.Reset();
    list->SetGraphicsRootSignature(layout.native());
    ID3D12DescriptorHeap* heaps[2] = {r.sets[0]->heap(), r.sets[kRendererSetCount - 1]->heap()};
    list->SetDescriptorHeaps(2, heaps);
    for (uint32_t i = 0; i < kRendererSetCount; ++i) list->SetGraphicsRootDescriptorTable(i, r.sets[i]->gpu_start());
    const D3D12_CPU_DESCRIPTOR_HANDLE colour = fb->ColourView(0), depth = fb->DepthView();
    list->OMSetRenderTargets(1, &colour, FALSE, &depth);
    const uint64_t vertices = Put(scene.vertex_words.data(), kVertexDwords * 4, 16);
    const D3D12_VIEWPORT viewport{0, 0, 1280, 720, 0, 1};
    const D3D12_RECT scissor{0, 0, 1280, 720};
    uint64_t constants[2] = {};
    for (uint32_t i = 0; i < kDraws; ++i) {
      if (i % kConstantPeriod == 0) {
        groups[4] = groups[1024 + 4] = std::bit_cast<uint32_t>(static_cast<float>(i));
        constants[0] = Put(groups.data(), 4096, 256);
        constants[1] = Put(groups.data() + 1024, 4096, 256);
      }
      const uint64_t shared_at = Put(shared.data(), 768, 256);
      const uint64_t alpha_at = Put(shared.data() + 192, 256, 256);
      const uint64_t indices = Put(scene.index_list.data() + i * kIndicesPerDraw, kIndicesPerDraw * 2, 16);
      list->SetPipelineState(scene.pipeline->native());
      list->IASetPrimitiveTopology(D3D_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
      list->RSSetViewports(1, &viewport);
      list->RSSetScissorRects(1, &scissor);
      list->OMSetStencilRef(0);
      list->SetGraphicsRootConstantBufferView(layout.RootBufferParameter(0), gpu + constants[0]);
      list->SetGraphicsRootConstantBufferView(layout.RootBufferParameter(1), gpu + constants[1]);
      list->SetGraphicsRootConstantBufferView(layout.RootBufferParameter(2), gpu + shared_at);
      list->SetGraphicsRootConstantBufferView(layout.RootBufferParameter(3), gpu + alpha_at);
      const D3D12_VERTEX_BUFFER_VIEW vb{gpu + vertices, kVertexDwords * 4, 16};
      list->IASetVertexBuffers(0, 1, &vb);
      const D3D12_INDEX_BUFFER_VIEW ib{gpu + indices, kIndicesPerDraw * 2, DXGI_FORMAT_R16_UINT};
      list->IASetIndexBuffer(&ib);
      list->DrawIndexedInstanced(kIndicesPerDraw, 1, 0, 0, 0);
    }
  }

  static constexpr uint64_t kUploadBytes = 32 << 20;
  const Scene& scene;
  testkit::DirectCommands commands;
  gfx::ComRef<ID3D12Resource> upload;
  uint8_t* base = nullptr;
  uint64_t used = 0;
  std::vector<uint32_t> groups, shared;
};

void BM_Direct5000Recorded(benchmark::State& state) {
  Scene& s = TheScene();
  if (!s.ready) return state.SkipWithError("no renderer");
  Direct direct(s);
  if (!direct.base) return state.SkipWithError("no upload buffer");
  for (auto _ : state) {
    direct.Record();
    direct.commands.list->Close();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kDraws);
}
BENCHMARK(BM_Direct5000Recorded)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_Direct5000Frame(benchmark::State& state) {
  Scene& s = TheScene();
  if (!s.ready) return state.SkipWithError("no renderer");
  Direct direct(s);
  if (!direct.base) return state.SkipWithError("no upload buffer");
  FlushCommands();  // the renderer's list is idle
  for (auto _ : state) {
    direct.Record();
    direct.commands.SubmitAndWait(GetCommandQueue()->native());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kDraws);
}
BENCHMARK(BM_Direct5000Frame)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace
