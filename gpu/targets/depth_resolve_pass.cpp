/*
 * Copies one rectangle of a depth surface into a float colour target, by a draw where the pipeline
 * exists and by a texture copy or just a log line otherwise. The first readiness check attempts
 * the pipeline and keeps the outcome in one process-wide state, so later resolves only test a
 * pointer. Both copying routes leave the target readable by shaders and the source out of its
 * depth-write state, which BindRenderTargets restores at the next bind.
 */
#include "gpu/targets/depth_resolve_pass.h"

#include <cstring>
#include <memory>
#include <vector>

#include "gpu/dxbc/depth_resolve_shaders.h"
#include "gpu/log_once.h"
#include "gpu/renderer/renderer_state.h"
#include "gpu/renderer/texture_slots.h"
#include "gpu/renderer/video_device.h"
#include "gpu/targets/edram_surfaces.h"
#include "runtime/log/log.h"
#include "runtime/log/wine_check.h"

namespace {

constexpr D3D12_RESOURCE_STATES kShaderResource = static_cast<D3D12_RESOURCE_STATES>(
    int{D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE} | int{D3D12_RESOURCE_STATE_NON_PIXEL_SHADER_RESOURCE});
constexpr uint32_t kBlockRootIndex = 2;  // b2

// `tried` is set before anything can fail, so a refused pipeline is not built again for each
// resolve. The device and the root layout must exist before the first readiness check.
struct PassState {
  bool tried = false;
  bool refuse_for_tests = false;
  std::unique_ptr<gfx::Shader> vertex, pixel;
  std::unique_ptr<gfx::GraphicsPipeline> pipeline;
};

PassState& Pass() {
  static auto* state = new PassState();
  return *state;
}

void MakePass(PassState& p) {
  p.tried = true;
  gfx::Device* device = GetRenderDevice();
  RendererState& r = Renderer();
  if (!device || !r.layout) return;
  const std::vector<uint8_t> vs = dxbc::FullScreenTriangleVertexShader();
  const std::vector<uint8_t> ps = dxbc::DepthResolvePixelShader();
  p.vertex = device->CreateShader(vs.data(), vs.size(), "main", gfx::ShaderFormat::Dxbc);
  p.pixel = device->CreateShader(ps.data(), ps.size(), "main", gfx::ShaderFormat::Dxbc);
  if (p.vertex && p.pixel && !p.refuse_for_tests) {
    gfx::GraphicsPipelineDesc d;
    d.layout = r.layout.get();
    d.vertex = p.vertex.get();
    d.pixel = p.pixel.get();
    d.colour_formats = {DXGI_FORMAT_R32_FLOAT};
    p.pipeline = device->CreateGraphicsPipeline(d);
    if (p.pipeline && !PipelineIsValid(p.pipeline.get())) p.pipeline.reset();
  }
  if (!p.pipeline) {
    Log("host render: depth resolve pass FAILED -- depth resolves %s",
        WineVersion() ? "are not copied" : "copy the depth plane instead");
  }
}

bool RecordPass(gfx::CommandList& list, EdramSurface& source, gfx::Texture& target,
                std::unique_ptr<gfx::Framebuffer>& fb, int32_t sx, int32_t sy, int32_t dx, int32_t dy, int32_t width,
                int32_t height) {
  PassState& p = Pass();
  RendererState& r = Renderer();
  gfx::Device* device = GetRenderDevice();
  const uint32_t slot = SurfaceDescriptorSlot(source);
  // Slot 0 means no descriptor. The checks that can fail all stand before the first command on the
  // list, so false means nothing was recorded.
  if (slot == 0 || !device) return false;
  UploadAllocation block = AllocUpload(r.upload, sizeof(dxbc::DepthResolveBlock), 256);
  if (!block.address) return false;
  dxbc::DepthResolveBlock values{};
  values.slot = slot;
  // With sx = 16 and dx = 4 the offset is 12, so target column 4 loads source column 16. It is
  // negative when the rectangle lands further right or down than its source.
  values.offset_x = sx - dx;
  values.offset_y = sy - dy;
  std::memcpy(block.address, &values, sizeof values);
  if (!fb) fb = device->CreateFramebuffer({&target}, nullptr);
  if (!fb) return false;
  list.Barriers(gfx::Stage::Graphics, {},
                {{source.texture.get(), kShaderResource}, {&target, D3D12_RESOURCE_STATE_RENDER_TARGET}});
  // BindRenderTargets skips SetFramebuffer when its cached pointer matches, so the cache has to
  // follow this change or later EDRAM draws would land in the resolve target.
  list.SetFramebuffer(fb.get());
  Edram().current_framebuffer = fb.get();  // the next EDRAM bind sets its own again
  list.SetPipeline(p.pipeline.get());
  list.SetPrimitiveTopology(D3D_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
  // The viewport spans the whole target so that pixel positions equal target texels; the scissor
  // alone limits the draw. Its far edges are exclusive: dx = 16 and width = 16 give columns 16 to
  // 31.
  const gfx::Viewport viewport{0, 0, static_cast<float>(target.desc().width),
                               static_cast<float>(target.desc().height), 0, 1};
  list.SetViewports(&viewport, 1);
  const gfx::Rect scissor{dx, dy, dx + width, dy + height};
  list.SetScissors(&scissor, 1);
  list.SetGraphicsRootDescriptor(r.slots[r.current_slot].upload.get(), block.offset, kBlockRootIndex);
  list.DrawInstanced(3, 1, 0, 0);
  list.Barriers(gfx::Stage::Graphics, {}, {{&target, kShaderResource}});
  return true;
}

}  // namespace

DepthResolveRoute ChooseDepthResolveRoute(bool pass_ready, bool under_wine) {
  if (pass_ready) return DepthResolveRoute::Pass;
  return under_wine ? DepthResolveRoute::NotCopied : DepthResolveRoute::PlaneCopy;
}

bool DepthResolvePassReady() {
  PassState& p = Pass();
  if (!p.tried) MakePass(p);
  return p.pipeline != nullptr;
}

bool ResolveDepthRect(gfx::CommandList& list, EdramSurface& source, gfx::Texture& target,
                      std::unique_ptr<gfx::Framebuffer>& framebuffer, int32_t sx, int32_t sy, int32_t dx, int32_t dy,
                      int32_t width, int32_t height, uint32_t address) {
  if (!source.texture || width <= 0 || height <= 0) return false;
  switch (ChooseDepthResolveRoute(DepthResolvePassReady(), WineVersion() != nullptr)) {
    case DepthResolveRoute::Pass:
      return RecordPass(list, source, target, framebuffer, sx, sy, dx, dy, width, height);
    case DepthResolveRoute::PlaneCopy: {
      list.Barriers(gfx::Stage::Copy, {},
                    {{source.texture.get(), D3D12_RESOURCE_STATE_COPY_SOURCE},
                     {&target, D3D12_RESOURCE_STATE_COPY_DEST}});
      // The casts need coordinates that are not negative. Subresource 0 is the depth plane;
      // stencil is a separate plane and is not copied.
      const gfx::Box box{static_cast<uint32_t>(sx), static_cast<uint32_t>(sy), 0,
                         static_cast<uint32_t>(sx + width), static_cast<uint32_t>(sy + height), 1};
      list.CopyTextureRegion(gfx::CopyLocation::Of(&target), static_cast<uint32_t>(dx), static_cast<uint32_t>(dy), 0,
                             gfx::CopyLocation::Of(source.texture.get(), 0), &box);
      list.Barriers(gfx::Stage::Graphics, {}, {{&target, kShaderResource}});
      return true;
    }
    case DepthResolveRoute::NotCopied:
      break;
  }
  // The address fills the low 32 bits of the key, below the constant, so each address has its own:
  // 0x1000 gives 0xD3E7000000001000.
  LogOncePerKey(0xD3E7000000000000ull ^ address, "host render: depth resolve at %08X not copied yet", address);
  return false;
}

void ResetDepthResolvePassForTests(bool refuse_pipeline) {
  PassState& p = Pass();
  // The fresh state clears the refusal flag, so the flag has to be set after it.
  p = PassState();
  p.refuse_for_tests = refuse_pipeline;
}
