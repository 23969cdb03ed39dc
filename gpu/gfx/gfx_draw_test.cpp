// A draw through the layer's root signature and descriptor sets: a pixel
// shader loads texel (0, 0) of t0 through a view whose component mapping
// reorders and replaces channels; the target is read back.
#include <gtest/gtest.h>

#include <d3dcompiler.h>

#include <cstring>

#include "gpu/gfx/device.h"
#include "tests/support/gpu_readback.h"

namespace {

// A failed compile is recorded as a test failure with the compiler's message, if it gave one, and
// answers null. The test goes on running, so the caller has to check the result.
gfx::ComRef<ID3DBlob> Compile(const char* source, const char* profile) {
  gfx::ComRef<ID3DBlob> code, errors;
  if (FAILED(D3DCompile(source, std::strlen(source), nullptr, nullptr, nullptr, "main", profile, 0, 0, &code,
                        &errors))) {
    ADD_FAILURE() << (errors ? static_cast<const char*>(errors->GetBufferPointer()) : "compile failed");
    return nullptr;
  }
  return code;
}

// Draws one full-target triangle reading t0 through `view` and answers the
// target's texel at (1, 1).
uint32_t DrawThroughView(gfx::Texture& source, const gfx::TextureView* view) {
  testkit::GpuContext& gpu = testkit::TestGpu();
  gfx::Device& device = *gpu.device;
  gfx::PipelineLayoutDesc layout_desc;
  layout_desc.sets = {{gfx::RangeKind::Texture, 0, 0, gfx::kUnbounded}};
  auto layout = device.CreatePipelineLayout(layout_desc);
  auto set = device.CreateDescriptorSet(gfx::RangeKind::Texture, 4);
  // Needs no vertex buffer: ids 0, 1 and 2 give uv (0, 0), (2, 0) and (0, 2), hence positions (-1,
  // 1), (3, 1) and (-1, -3). That triangle covers the whole target and is wound clockwise,
  // Direct3D's default front face.
  const char* vs =
      "float4 main(uint id : SV_VertexID) : SV_Position {"
      "  float2 uv = float2((id << 1) & 2, id & 2);"
      "  return float4(uv * float2(2, -2) + float2(-1, 1), 0, 1); }";
  const char* ps =
      "Texture2D t : register(t0);"
      "float4 main(float4 pos : SV_Position) : SV_Target { return t.Load(int3(0, 0, 0)); }";
  auto vs_code = Compile(vs, "vs_5_0");
  auto ps_code = Compile(ps, "ps_5_0");
  // The function returns a value and so cannot use ASSERT. This marker equals none of the texels
  // the test expects, so a failed setup fails the comparison.
  if (!layout || !set || !vs_code || !ps_code) return 0xDEADDEAD;
  auto vshader = device.CreateShader(vs_code->GetBufferPointer(), vs_code->GetBufferSize(), "main",
                                     gfx::ShaderFormat::Dxbc);
  auto pshader = device.CreateShader(ps_code->GetBufferPointer(), ps_code->GetBufferSize(), "main",
                                     gfx::ShaderFormat::Dxbc);
  gfx::GraphicsPipelineDesc desc;
  desc.layout = layout.get();
  desc.vertex = vshader.get();
  desc.pixel = pshader.get();
  desc.colour_formats = {DXGI_FORMAT_R8G8B8A8_UNORM};
  auto pipeline = device.CreateGraphicsPipeline(desc);
  // The format keeps its default, which has to agree with colour_formats in the pipeline above.
  gfx::TextureDesc target_desc;
  target_desc.width = target_desc.height = 4;
  target_desc.usage = gfx::kTextureRenderTarget;
  auto target = device.CreateTexture(target_desc);
  auto fb = target ? device.CreateFramebuffer({target.get()}, nullptr) : nullptr;
  if (!pipeline || !fb) return 0xDEADDEAD;
  // Slot 0 is what the shader reads as t0. The state given here must match the one the barrier
  // below puts the source in.
  set->SetTexture(0, &source, D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE, view);
  gpu.Begin();
  gpu.list->Barriers(gfx::Stage::Graphics, {},
                     {{&source, D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE},
                      {target.get(), D3D12_RESOURCE_STATE_RENDER_TARGET}});
  gpu.list->SetFramebuffer(fb.get());
  // The layout goes before the descriptor set, because setting a different root signature discards
  // the root arguments bound before it.
  gpu.list->SetGraphicsPipelineLayout(layout.get());
  gpu.list->SetGraphicsDescriptorSet(set.get(), 0);
  gpu.list->SetPipeline(pipeline.get());
  const gfx::Viewport viewport{0, 0, 4, 4, 0, 1};
  // Direct3D 12 always applies the scissor test, so without a rectangle nothing would be drawn.
  const gfx::Rect scissor{0, 0, 4, 4};
  gpu.list->SetViewports(&viewport, 1);
  gpu.list->SetScissors(&scissor, 1);
  // The pipeline fixes only the class of topology; the list still has to name the exact one before
  // the draw.
  gpu.list->native()->IASetPrimitiveTopology(D3D_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
  gpu.list->DrawInstanced(3, 1, 0, 0);
  gpu.Submit();
  // The shader loads the same texel for every pixel, so any covered texel would give the same
  // answer.
  return testkit::TexelAt(testkit::ReadTexels(gpu, *target, 0), 4, 1, 1);
}

TEST(GfxDraw, ComponentMappingsReorderAndReplaceChannels) {
  testkit::GpuContext& gpu = testkit::TestGpu();
  ASSERT_NE(gpu.device, nullptr);
  gfx::TextureDesc desc;
  desc.width = desc.height = 1;
  auto texture = gpu.device->CreateTexture(desc);
  ASSERT_TRUE(texture);
  // r 0x11, g 0x22, b 0x33, a 0x44 (bytes in that order).
  ASSERT_TRUE(testkit::UploadTexels(gpu, *texture, 0, {0x11, 0x22, 0x33, 0x44}));
  EXPECT_EQ(DrawThroughView(*texture, nullptr), 0x44332211u);  // the default view: as stored
  gfx::TextureViewDesc swapped;
  // r <- b, g <- g, b <- r, a <- 1.
  swapped.mapping = D3D12_ENCODE_SHADER_4_COMPONENT_MAPPING(2, 1, 0, D3D12_SHADER_COMPONENT_MAPPING_FORCE_VALUE_1);
  auto view = texture->CreateTextureView(swapped);
  ASSERT_TRUE(view);
  // Red now holds the stored blue 0x33, green stays 0x22, blue holds the stored red 0x11, and the
  // forced alpha of 1 becomes 0xFF. With red in the lowest byte this reads 0xFF112233.
  EXPECT_EQ(DrawThroughView(*texture, view.get()), 0xFF112233u);
  gfx::TextureViewDesc zero_red;
  zero_red.mapping = D3D12_ENCODE_SHADER_4_COMPONENT_MAPPING(D3D12_SHADER_COMPONENT_MAPPING_FORCE_VALUE_0, 1, 2, 3);
  auto view2 = texture->CreateTextureView(zero_red);
  ASSERT_TRUE(view2);
  // Only the lowest byte, red, changes: 0x11 becomes 0x00.
  EXPECT_EQ(DrawThroughView(*texture, view2.get()), 0x44332200u);
}

}  // namespace
