/*
 * Converts one surface into another by drawing a single triangle over the target, with a pixel
 * shader that loads the source texel at the same position. The first run builds the pipeline for
 * its target's format and keeps the result, even a failure, in one shared state for later runs.
 * Each run hands the source's descriptor slot to the shader through a small upload block, and
 * checks pipeline, slot and memory before recording the draw.
 */
#include "gpu/targets/reinterpret_pass.h"

#include <d3dcompiler.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "gpu/dxbc/depth_resolve_shaders.h"
#include "gpu/dxbc/reinterpret_shaders.h"
#include "gpu/renderer/renderer_state.h"
#include "gpu/renderer/video_device.h"
#include "gpu/targets/edram_surfaces.h"
#include "runtime/log/log.h"

namespace {

constexpr D3D12_RESOURCE_STATES kShaderResource = static_cast<D3D12_RESOURCE_STATES>(
    int{D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE} | int{D3D12_RESOURCE_STATE_NON_PIXEL_SHADER_RESOURCE});
constexpr uint32_t kBlockRootIndex = 2;  // b2 of space 4

// The same pass as the built-in shaders, for D3DCompile.
constexpr char kSource[] = R"(
cbuffer Block : register(b2, space4) { uint g_index; };
Texture2D<float4> g_textures[] : register(t0, space0);

float4 VS(uint id : SV_VertexID) : SV_Position {
  return float4(float((id & 1) * 4) - 1.0, float((id >> 1) * 4) - 1.0, 0.0, 1.0);
}

float4 PS(float4 position : SV_Position) : SV_Target {
  float4 c = g_textures[NonUniformResourceIndex(g_index)].Load(int3(int2(position.xy), 0));
  float3 v = min(max(c.rgb, 0.0), 31.875);
  uint3 small_code = uint3(floor(v * 512.0 + 0.5));
  uint3 large_code = min(((asuint(v) + 0x8000) >> 16) - 0x3E00, 0x3FF);
  uint3 code = uint3(v.r < 0.25 ? small_code.r : large_code.r, v.g < 0.25 ? small_code.g : large_code.g,
                     v.b < 0.25 ? small_code.b : large_code.b);
  return float4(float3(code) / 1023.0, round(saturate(c.a) * 3.0) / 3.0);
}
)";

// A null pipeline with tried set means the build failed for good. The format is the one the
// pipeline was built for; runs with another target format are refused.
struct PassState {
  bool tried = false;
  bool logged_run = false;
  bool refuse_builtin = false, refuse_all = false;
  DXGI_FORMAT format = DXGI_FORMAT_UNKNOWN;
  std::unique_ptr<gfx::Shader> vertex, pixel;
  std::unique_ptr<gfx::GraphicsPipeline> pipeline;
};

// The state is never deleted, so no static destructor releases its shaders and pipeline at program
// exit.
PassState& Pass() {
  static auto* state = new PassState();
  return *state;
}

std::unique_ptr<gfx::GraphicsPipeline> MakePipeline(PassState& p, DXGI_FORMAT format) {
  if (!p.vertex || !p.pixel || p.refuse_all) return nullptr;
  gfx::GraphicsPipelineDesc d;
  d.layout = Renderer().layout.get();
  d.vertex = p.vertex.get();
  d.pixel = p.pixel.get();
  d.colour_formats = {format};
  auto pipeline = GetRenderDevice()->CreateGraphicsPipeline(d);
  // A pipeline that fails the validity check is dropped, so a null test is enough for MakePass to
  // move on to the compiled source.
  if (pipeline && !PipelineIsValid(pipeline.get())) pipeline.reset();
  return pipeline;
}

void MakePass(PassState& p, DXGI_FORMAT format) {
  p.tried = true;
  p.format = format;
  gfx::Device* device = GetRenderDevice();
  if (device && Renderer().layout) {
    const std::vector<uint8_t> vs = dxbc::FullScreenTriangleVertexShader();
    const std::vector<uint8_t> ps = dxbc::ReinterpretPixelShader();
    p.vertex = device->CreateShader(vs.data(), vs.size(), "VS", gfx::ShaderFormat::Dxbc);
    p.pixel = device->CreateShader(ps.data(), ps.size(), "PS", gfx::ShaderFormat::Dxbc);
    if (!p.refuse_builtin) p.pipeline = MakePipeline(p, format);
    if (!p.pipeline) {
      // The kept source text, where the device takes what D3DCompile makes.
      p.vertex = CompileReinterpretPass("VS", "vs_5_1");
      // Without a vertex shader the pixel shader is not compiled, so a missing compiler is logged
      // once instead of twice.
      p.pixel = p.vertex ? CompileReinterpretPass("PS", "ps_5_1") : nullptr;
      p.pipeline = MakePipeline(p, format);
    }
  }
  Log("host render: float to 2_10_10_10 pass %s",
      p.pipeline ? "ready" : "FAILED -- the 3D scene will be flat (Linux bug A)");
}

}  // namespace

// In the source text, channels are clamped to 0..31.875 and coded in two ranges that meet at 0.25,
// where both give 128. Below it the code is the value times 512, rounded: 0.125 gives 64. From
// there up it comes from the float's own bits: 1.0 is 0x3F800000, whose upper half 0x3F80 less
// 0x3E00 is 0x180, or 384. The top value 31.875 gives 1023.
std::unique_ptr<gfx::Shader> CompileReinterpretPass(const char* entry, const char* profile) {
  static const pD3DCompile compile = [] {
    HMODULE module = LoadLibraryW(L"d3dcompiler_47.dll");
    return module ? reinterpret_cast<pD3DCompile>(reinterpret_cast<void*>(GetProcAddress(module, "D3DCompile")))
                  : nullptr;
  }();
  gfx::Device* device = GetRenderDevice();
  ID3DBlob* code = nullptr;
  ID3DBlob* errors = nullptr;
  // The source declares g_textures without a size, which needs the unbounded-tables flag to
  // compile.
  const UINT flags = D3DCOMPILE_OPTIMIZATION_LEVEL3 | D3DCOMPILE_ENABLE_UNBOUNDED_DESCRIPTOR_TABLES;
  // The size leaves out the string's closing zero. A missing DLL or export becomes E_FAIL and so
  // is logged like a compile error, with "?" as its message.
  const HRESULT hr = compile ? compile(kSource, sizeof kSource - 1, "reinterpret", nullptr, nullptr, entry, profile,
                                       flags, 0, &code, &errors)
                             : E_FAIL;
  std::unique_ptr<gfx::Shader> shader;
  if (SUCCEEDED(hr) && code && device) {
    shader = device->CreateShader(code->GetBufferPointer(), code->GetBufferSize(), entry, gfx::ShaderFormat::Dxbc);
  } else {
    std::string message = errors ? std::string(static_cast<const char*>(errors->GetBufferPointer()),
                                               errors->GetBufferSize())
                                 : "?";
    while (!message.empty() && (message.back() == '\n' || message.back() == '\0')) message.pop_back();
    Log("host render: %s does not compile: %s", entry, message.c_str());
  }
  if (code) code->Release();
  if (errors) errors->Release();
  return shader;
}

bool RunReinterpretPass(EdramSurface& float_surface, EdramSurface& target) {
  PassState& p = Pass();
  if (!p.tried) MakePass(p, static_cast<DXGI_FORMAT>(target.host_format));
  if (!p.pipeline || p.format != static_cast<DXGI_FORMAT>(target.host_format) || !float_surface.texture ||
      !target.texture)
    return false;
  const uint32_t slot = SurfaceDescriptorSlot(float_surface);
  if (slot == 0) return false;
  RendererState& r = Renderer();
  const UploadAllocation block = AllocUpload(r.upload, sizeof(dxbc::ReinterpretBlock), 256);
  if (!block.address) return false;
  dxbc::ReinterpretBlock values{};
  values.slot = slot;
  std::memcpy(block.address, &values, sizeof values);
  gfx::CommandList* list = r.slots[r.current_slot].list.get();
  list->Barriers(gfx::Stage::Graphics, {}, {{float_surface.texture.get(), kShaderResource}});
  BindRenderTargets(&target, nullptr);
  list->SetPipeline(p.pipeline.get());
  list->SetPrimitiveTopology(D3D_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
  const gfx::Viewport viewport{0, 0, static_cast<float>(target.width), static_cast<float>(target.height), 0, 1};
  list->SetViewports(&viewport, 1);
  // Only the area both surfaces share is drawn. From a 64x32 source to a 64x48 target, 32 rows are
  // written; below them the load would return zeros and overwrite the target.
  const uint32_t width = std::min(float_surface.width, target.width);
  const uint32_t height = std::min(float_surface.height, target.height);
  const gfx::Rect scissor{0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height)};
  list->SetScissors(&scissor, 1);
  list->SetGraphicsRootDescriptor(r.slots[r.current_slot].upload.get(), block.offset, kBlockRootIndex);
  // Vertex ids 0, 1 and 2 give the corners (-1,-1), (3,-1) and (-1,3), a triangle that covers the
  // whole viewport without a vertex buffer.
  list->DrawInstanced(3, 1, 0, 0);
  if (!p.logged_run) {
    p.logged_run = true;
    Log("host render: 7e3->2_10_10_10 re-encode ran (from %08X srv %u, %ux%u -> %08X)", float_surface.base_tile, slot,
        width, height, target.base_tile);
  }
  return true;
}

void ResetReinterpretPassForTests(bool refuse_builtin, bool refuse_all) {
  PassState& p = Pass();
  // The flags are set after this assignment, which would otherwise clear them.
  p = PassState();
  p.refuse_builtin = refuse_builtin;
  p.refuse_all = refuse_all;
}
