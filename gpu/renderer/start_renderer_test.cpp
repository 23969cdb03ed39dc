// StartRenderer on the video device, with archives written by the test; the
// default textures are read back from the GPU.
#include <gtest/gtest.h>

#include <d3dcompiler.h>

#include <string>

#include "gpu/renderer/renderer_state.h"
#include "gpu/renderer/start_renderer.h"
#include "gpu/renderer/video_device.h"
#include "runtime/binding/shader_archive.h"
#include "tests/support/gpu_readback.h"
#include "tests/support/log_capture.h"
#include "tests/support/shader_archive_writer.h"

namespace {

// Each test starts from an empty renderer state on the shared video device, installs an archive of
// its own through UseArchive and then calls StartRenderer itself.
class StartRendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(CreateVideoDevice());
    ResetRendererForTests();
    // A separate command context on the same device and queue; the tests use it for read-back and
    // drawing, so the frame slots' own lists stay untouched.
    gpu_ = testkit::GpuContextOn(GetRenderDevice(), GetCommandQueue());
    ASSERT_NE(gpu_->device, nullptr);
  }
  void TearDown() override {
    // The renderer goes first, waiting for both slots; then the archive views are cleared, since
    // they point into bytes_, which dies with the fixture.
    ResetRendererForTests();
    SetShaderArchive(ShaderArchive{});
  }

  // Keeps the archive's bytes for the views; corrupt > 0 overwrites the
  // zstd frame's first bytes.
  void UseArchive(std::vector<testkit::ShaderFixture> shaders, bool corrupt = false) {
    bytes_ = testkit::MakeShaderArchive(std::move(shaders));
    ShaderArchive views;
    ASSERT_TRUE(CheckShaderArchive(reinterpret_cast<const uint8_t*>(bytes_.data()), bytes_.size(), &views));
    if (corrupt) {
      // packed points into bytes_ but is const, so its offset is applied to the writable start of
      // the string.
      char* frame = bytes_.data() + (views.packed - reinterpret_cast<const uint8_t*>(bytes_.data()));
      // Four bytes cover the zstd magic number. The archive check has already passed, so the
      // damage is first met when StartRenderer unpacks.
      for (int i = 0; i < 4; ++i) frame[i] = 'X';
    }
    SetShaderArchive(views);
  }

  std::string bytes_;
  std::unique_ptr<testkit::GpuContext> gpu_;
};

TEST_F(StartRendererTest, EmptyArchiveStartsTheRenderer) {
  UseArchive({});
  testkit::LogCapture log;
  StartRenderer();
  EXPECT_EQ(log.Count("host render: ready (0 translated shaders, 0 KB of DXIL)"), 1u);
  EXPECT_TRUE(RendererReady());
  EXPECT_TRUE(Renderer().dxil.empty());
}

TEST_F(StartRendererTest, CountsShadersAndWholeKilobytes) {
  UseArchive({{0x1111, std::string(3000, 'a')}, {0x2222, std::string(3000, 'b')}});
  testkit::LogCapture log;
  StartRenderer();
  // Two blobs of 3000 bytes make 6000; 6000 / 1024 is 5.86, which integer division cuts to 5.
  EXPECT_EQ(log.Count("host render: ready (2 translated shaders, 5 KB of DXIL)"), 1u);
  ASSERT_EQ(Renderer().dxil.size(), 6000u);
  // The blobs lie back to back in archive order, so byte 0 comes from the first and byte 5999 from
  // the second.
  EXPECT_EQ(Renderer().dxil[0], 'a');
  EXPECT_EQ(Renderer().dxil[5999], 'b');
}

TEST_F(StartRendererTest, CorruptFrameLeavesTheRendererUnready) {
  UseArchive({{0x1111, std::string(3000, 'a')}}, true);
  testkit::LogCapture log;
  StartRenderer();
  EXPECT_EQ(log.Count("host render: shader cache does not decompress"), 1u);
  EXPECT_EQ(log.Count("host render: ready"), 0u);
  EXPECT_FALSE(RendererReady());
  // Unpacking precedes the layout, so the null left by the reset in SetUp shows that the start
  // stopped there.
  EXPECT_EQ(Renderer().layout, nullptr);
}

TEST_F(StartRendererTest, FrameSlotsAndLayoutExist) {
  UseArchive({});
  StartRenderer();
  ASSERT_TRUE(RendererReady());
  RendererState& r = Renderer();
  EXPECT_NE(r.layout, nullptr);
  for (const FrameSlot& slot : r.slots) {
    ASSERT_NE(slot.list, nullptr);
    // Slot 0's list has been used for the default textures by now; it must be closed again so that
    // BeginFrameCommands can begin it for the first frame.
    EXPECT_FALSE(slot.list->open());
    ASSERT_TRUE(BufferIsValid(slot.upload.get()));
    EXPECT_EQ(slot.upload->size(), kUploadBufferBytes);
    EXPECT_NE(slot.mapped, nullptr);
  }
  // Sharing one buffer would let the CPU overwrite data that the other frame's commands still
  // read.
  EXPECT_NE(r.slots[0].mapped, r.slots[1].mapped);
  EXPECT_EQ(r.current_slot, 0u);
  EXPECT_EQ(r.upload.mapped, r.slots[0].mapped);
  EXPECT_EQ(r.sets[TextureSet2D]->count(), TextureSlotCount());
  EXPECT_EQ(r.sets[TextureSet3D]->count(), 256u);
  EXPECT_EQ(r.sets[TextureSetCube]->count(), 256u);
  EXPECT_EQ(r.sets[SamplerSet]->count(), 256u);
  EXPECT_EQ(r.sets[SamplerSet]->kind(), gfx::RangeKind::Sampler);
}

TEST_F(StartRendererTest, DefaultTexturesReadBackAndSitAtSlotZero) {
  UseArchive({});
  StartRenderer();
  ASSERT_TRUE(RendererReady());
  RendererState& r = Renderer();
  DefaultTextures& d = r.defaults;
  EXPECT_EQ(testkit::TexelAt(testkit::ReadTexels(*gpu_, *d.white_2d, 0), 1, 0, 0), 0xFFFFFFFFu);
  EXPECT_EQ(testkit::TexelAt(testkit::ReadTexels(*gpu_, *d.black_2d, 0), 1, 0, 0), 0u);
  EXPECT_EQ(testkit::TexelAt(testkit::ReadTexels(*gpu_, *d.white_3d, 0), 1, 0, 0), 0xFFFFFFFFu);
  // A cube texture is six array layers, and each face is read as its own subresource.
  for (uint32_t face = 0; face < 6; ++face) {
    EXPECT_EQ(testkit::TexelAt(testkit::ReadTexels(*gpu_, *d.black_cube, face), 1, 0, 0), 0u) << face;
  }
  EXPECT_EQ(d.white_3d->desc().kind, gfx::TextureKind::Texture3D);
  EXPECT_EQ(d.black_cube->desc().depth_or_layers, 6u);
  EXPECT_NE(d.black_cube_view, nullptr);

  // Read-back proves the contents; these checks prove that the sets' descriptors refer to the same
  // resources.
  EXPECT_EQ(r.sets[TextureSet2D]->WrittenAt(0), d.white_2d->native());
  EXPECT_EQ(r.sets[TextureSet2D]->WrittenAt(1), d.black_2d->native());
  EXPECT_EQ(r.sets[TextureSet3D]->WrittenAt(0), d.white_3d->native());
  EXPECT_EQ(r.sets[TextureSetCube]->WrittenAt(0), d.black_cube->native());
  ASSERT_EQ(r.samplers.samplers.size(), 1u);
  EXPECT_EQ(r.sets[SamplerSet]->WrittenAt(0), r.samplers.samplers[0].get());
  EXPECT_EQ(r.samplers.index_of_key.at(kDefaultSamplerKey), 0u);
  const D3D12_SAMPLER_DESC& s = r.samplers.samplers[0]->desc();
  EXPECT_EQ(s.Filter, D3D12_FILTER_MIN_MAG_MIP_LINEAR);
  EXPECT_EQ(s.AddressU, D3D12_TEXTURE_ADDRESS_MODE_WRAP);
  EXPECT_EQ(s.AddressW, D3D12_TEXTURE_ADDRESS_MODE_WRAP);
  EXPECT_EQ(s.BorderColor[3], 1.0f);
  EXPECT_EQ(s.MaxLOD, D3D12_FLOAT32_MAX);
}

// Returns null after recording a test failure with the compiler's message, so callers still have
// to check the result.
gfx::ComRef<ID3DBlob> Compile(const char* source, const char* profile) {
  gfx::ComRef<ID3DBlob> code, errors;
  if (FAILED(D3DCompile(source, strlen(source), nullptr, nullptr, nullptr, "main", profile, 0, 0, &code,
                        &errors))) {
    ADD_FAILURE() << (errors ? static_cast<const char*>(errors->GetBufferPointer()) : "compile failed");
    return nullptr;
  }
  return code;
}

// A draw through the renderer's layout reads 2D slots 0 and 1 of the texture
// set: white and transparent black.
TEST_F(StartRendererTest, DrawReadsTheDefaultTexturesThroughTheLayout) {
  UseArchive({});
  StartRenderer();
  ASSERT_TRUE(RendererReady());
  RendererState& r = Renderer();
  // One triangle covers the target: ids 0, 1 and 2 give uv (0,0), (2,0) and (0,2), which map to
  // clip positions (-1,1), (3,1) and (-1,-3).
  const char* vs =
      "float4 main(uint id : SV_VertexID) : SV_Position {"
      "  float2 uv = float2((id << 1) & 2, id & 2);"
      "  return float4(uv * float2(2, -2) + float2(-1, 1), 0, 1); }";
  // t0 and t1 without a space land in space 0, the 2D texture set, so they are its descriptors 0
  // and 1. Each goes to a render target of its own.
  const char* ps =
      "Texture2D a : register(t0); Texture2D b : register(t1);"
      "struct Out { float4 c0 : SV_Target0; float4 c1 : SV_Target1; };"
      "Out main(float4 pos : SV_Position) { Out o; o.c0 = a.Load(int3(0, 0, 0));"
      "  o.c1 = b.Load(int3(0, 0, 0)); return o; }";
  auto vs_code = Compile(vs, "vs_5_0");
  auto ps_code = Compile(ps, "ps_5_0");
  ASSERT_TRUE(vs_code && ps_code);
  gfx::Device& device = *GetRenderDevice();
  auto vshader = device.CreateShader(vs_code->GetBufferPointer(), vs_code->GetBufferSize(), "main",
                                     gfx::ShaderFormat::Dxbc);
  auto pshader = device.CreateShader(ps_code->GetBufferPointer(), ps_code->GetBufferSize(), "main",
                                     gfx::ShaderFormat::Dxbc);
  gfx::GraphicsPipelineDesc desc;
  desc.layout = r.layout.get();
  desc.vertex = vshader.get();
  desc.pixel = pshader.get();
  desc.colour_formats = {DXGI_FORMAT_R8G8B8A8_UNORM, DXGI_FORMAT_R8G8B8A8_UNORM};
  auto pipeline = device.CreateGraphicsPipeline(desc);
  ASSERT_TRUE(PipelineIsValid(pipeline.get()));
  gfx::TextureDesc target;
  target.width = target.height = 4;
  target.usage = gfx::kTextureRenderTarget;
  auto t0 = device.CreateTexture(target), t1 = device.CreateTexture(target);
  auto fb = device.CreateFramebuffer({t0.get(), t1.get()}, nullptr);
  ASSERT_TRUE(t0 && t1 && fb);
  // Grey differs from both expected results, so a draw that wrote nothing can't pass for white or
  // transparent black.
  const float grey[4] = {0.5f, 0.5f, 0.5f, 0.5f};
  gfx::CommandList& list = *gpu_->list;
  gpu_->Begin();
  list.Barriers(gfx::Stage::Graphics, {},
                {{t0.get(), D3D12_RESOURCE_STATE_RENDER_TARGET}, {t1.get(), D3D12_RESOURCE_STATE_RENDER_TARGET}});
  list.SetFramebuffer(fb.get());
  list.ClearColor(0, grey);
  list.ClearColor(1, grey);
  list.SetGraphicsPipelineLayout(r.layout.get());
  for (uint32_t s = 0; s < kRendererSetCount; ++s) list.SetGraphicsDescriptorSet(r.sets[s].get(), s);
  // Neither shader reads b0-b3; slot 1's upload buffer merely gives the four root views a valid
  // address.
  for (uint32_t b = 0; b < kRootBufferCount; ++b) list.SetGraphicsRootDescriptor(r.slots[1].upload.get(), 0, b);
  list.SetPipeline(pipeline.get());
  const gfx::Viewport viewport{0, 0, 4, 4, 0, 1};
  const gfx::Rect scissor{0, 0, 4, 4};
  list.SetViewports(&viewport, 1);
  list.SetScissors(&scissor, 1);
  list.native()->IASetPrimitiveTopology(D3D_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
  list.DrawInstanced(3, 1, 0, 0);
  gpu_->Submit();
  EXPECT_EQ(testkit::TexelAt(testkit::ReadTexels(*gpu_, *t0, 0), 4, 2, 2), 0xFFFFFFFFu);
  EXPECT_EQ(testkit::TexelAt(testkit::ReadTexels(*gpu_, *t1, 0), 4, 2, 2), 0u);
}

TEST(VideoAccessors, ObjectsWithoutTheirDirect3DObjectAreInvalid) {
  EXPECT_FALSE(PipelineIsValid(nullptr));
  EXPECT_FALSE(BufferIsValid(nullptr));
  // Wrappers around a null native object: the pointer is good, yet the accessors must still answer
  // false.
  gfx::GraphicsPipeline empty_pipeline(nullptr);
  EXPECT_FALSE(PipelineIsValid(&empty_pipeline));
  gfx::Buffer empty_buffer(nullptr, 16, gfx::HeapKind::Upload);
  EXPECT_FALSE(BufferIsValid(&empty_buffer));
  ASSERT_TRUE(CreateVideoDevice());
  auto buffer = GetRenderDevice()->CreateBuffer(256, gfx::HeapKind::Readback);
  EXPECT_TRUE(BufferIsValid(buffer.get()));
}

TEST(VideoAccessors, VideoMemoryComesFromTheAdapter) {
  ASSERT_TRUE(CreateVideoDevice());
  EXPECT_TRUE(CreateVideoDevice());  // a second call keeps the objects
  uint32_t used = 99, budget = 99;
  // Both outputs are zeroed before the query, so a failure would leave budget at 0, not 99, and
  // the next check would catch it.
  QueryVideoMemory(&used, &budget);
  EXPECT_GT(budget, 0u);
  EXPECT_LE(used, budget);
}

TEST(VideoAccessors, FrameFenceWaitsOnlyWhileInFlight) {
  ASSERT_TRUE(CreateVideoDevice());
  // Fences and flags are process-wide; the fixtures leave them idle because their teardown waits
  // for both slots.
  EXPECT_FALSE(FrameInFlight(0));
  WaitFrameFence(0);  // not in flight: returns at once
  EXPECT_STREQ(RendererPhase.load(), "idle");
  // A submission with no lists still signals the fence, which gives the wait below something to
  // complete on.
  GetCommandQueue()->ExecuteCommandLists({}, {}, {}, FrameSlotFence(1));
  SetFrameInFlight(1);
  EXPECT_TRUE(FrameInFlight(1));
  WaitFrameFence(1);
  EXPECT_FALSE(FrameInFlight(1));
  EXPECT_TRUE(FrameSlotFence(1)->Passed());
  EXPECT_STREQ(RendererPhase.load(), "idle");
  // Valid slots are 0 and 1; a number past them gives null, not an out-of-range read.
  EXPECT_EQ(FrameSlotFence(2), nullptr);
}

}  // namespace
