// GetPipeline on the renderer's device with the stand-in DXBC shaders as the
// translated code: every built-in shader makes a pipeline, hits and misses
// of the cache, and the refused DXIL path.
#include "gpu/pipelines/get_pipeline.h"

#include "gpu/command/gpu_register_file.h"
#include "gpu/edram/edram_registers.h"
#include "gpu/renderer/renderer_state.h"
#include "gpu/targets/depth_resolve_pass.h"
#include "gpu/targets/edram_surfaces.h"
#include "tests/support/log_capture.h"
#include "tests/support/renderer_fixture.h"
#include "tests/support/standin_shaders.h"

namespace {

// Gives each test an empty cache, four shaders appended to the renderer's blob, and a colour and a
// depth surface. The base SetUp runs first because the blob and the surfaces belong to the
// renderer; on the way out the cache is emptied before the base TearDown.
class Pipelines : public testkit::RendererFixture {
 protected:
  void SetUp() override {
    RendererFixture::SetUp();
    ResetPipelinesForTests();
    Add(vertex_, testkit::StandinVertexShader(), 0x1000, false);
    Add(colour_, testkit::StandinColourPixelShader(), 0x2000, true);
    Add(textured_, testkit::StandinTexturedPixelShader(3), 0x3000, true);
    Add(dxil_, testkit::StandinDxilContainer(), 0x4000, true);
    input_.elements = {{"POSITION", 0, 2 /* R32G32B32A32_FLOAT */, 0, 0}, {"TEXCOORD", 0, 2, 0, 16}};
    input_.slots = {{0, 32}};
    input_.layout_hash = 0x77;
    Reg(0x2104, 0xF);
    Reg(0x2201, 0x00010001);
    Reg(0x210F, 0x3F800000);  // x scale 1
    Reg(0x2111, 0xBF800000);  // y scale -1
    Reg(RB_SURFACE_INFO, 1280);
    colour_surface_ = GetEdramSurface(0, false, 64);
    depth_surface_ = GetEdramSurface(0, true, 64);
    ASSERT_TRUE(colour_surface_ && depth_surface_);
  }
  void TearDown() override {
    ResetPipelinesForTests();
    RendererFixture::TearDown();
  }
  void Add(ShaderDesc& d, const std::string& code, uint64_t key, bool pixel) {
    std::vector<uint8_t>& blob = Renderer().dxil;
    // Each entry has its own allocation because the ShaderDesc keeps its address; entries held
    // directly in the vector would move as it grows and leave earlier pointers dangling.
    entries_.push_back(std::make_unique<ShaderCacheEntry>());
    ShaderCacheEntry& e = *entries_.back();
    e.key = key;
    e.offset = static_cast<uint32_t>(blob.size());
    e.size = static_cast<uint32_t>(code.size());
    blob.insert(blob.end(), code.begin(), code.end());
    d.key = key;
    d.pixel = pixel;
    d.cache_entry = &e;
  }
  const gfx::GraphicsPipeline* Get(ShaderDesc& pixel, uint32_t topology = 4) {
    return GetPipeline(vertex_, pixel, input_, topology, colour_surface_, depth_surface_);
  }

  std::vector<std::unique_ptr<ShaderCacheEntry>> entries_;
  ShaderDesc vertex_, colour_, textured_, dxil_;
  VertexInput input_;
  EdramSurface* colour_surface_ = nullptr;
  EdramSurface* depth_surface_ = nullptr;
};

TEST_F(Pipelines, EveryBuiltInShaderMakesAPipeline) {
  testkit::LogCapture log;
  EXPECT_NE(Get(colour_), nullptr);
  EXPECT_NE(Get(textured_), nullptr);
  EXPECT_NE(GetPipeline(vertex_, colour_, input_, 4, colour_surface_, nullptr), nullptr) << "no depth surface";
  // Lines read neither the viewport scales nor the polygon offsets, and a null colour surface
  // leaves the blend description at its default.
  EXPECT_NE(GetPipeline(vertex_, colour_, input_, 2, nullptr, depth_surface_), nullptr) << "lines, depth only";
  EXPECT_EQ(log.Count("host render: pipeline 1: vertex 0000000000001000 + pixel 0000000000002000, 2 inputs, "
                      "blend 00010001"),
            1u);
  // The number is the cache size plus one, so 4 shows that the four calls above had four different
  // keys.
  EXPECT_EQ(log.Count("host render: pipeline 4: "), 1u);
  ResetDepthResolvePassForTests();
  EXPECT_TRUE(DepthResolvePassReady());
}

TEST_F(Pipelines, SameStateHitsAnotherWriteMaskMisses) {
  const gfx::GraphicsPipeline* first = Get(colour_);
  ASSERT_NE(first, nullptr);
  const uint64_t key = PipelineCache().last_key;
  Reg(0x2380, 0x40000000);  // polygon offset registers unused while offsets are off
  // The mode control has neither offset bit set, so 0x2380 is left out of the comparison and the
  // last lookup still matches.
  EXPECT_EQ(Get(colour_), first);
  EXPECT_EQ(PipelineCache().last_key, key);
  // The write mask is one of the four words compared on each call, so dropping one bit of it leads
  // to a second entry.
  Reg(0x2104, 0x7);
  const gfx::GraphicsPipeline* other = Get(colour_);
  EXPECT_NE(other, nullptr);
  EXPECT_NE(PipelineCache().last_key, key);
  EXPECT_NE(other, first);
  EXPECT_EQ(PipelineCache().pipelines.size(), 2u);
}

// Registers the choice reads only sometimes: the stencil word with stencil
// on, the viewport scales when one side is culled.
TEST_F(Pipelines, OptionalRegistersCountOnlyWhenTheyApply) {
  Reg(0x2200, 0x2);  // depth test, no stencil
  const gfx::GraphicsPipeline* plain = Get(colour_);
  ASSERT_NE(plain, nullptr);
  Reg(0x210D, 0x00FFFF01);
  EXPECT_EQ(Get(colour_), plain) << "stencil word unused";
  // Bit 0 brings the stencil word into the key. The next write changes just its low byte, from 1
  // to 2, with both masks still 0xFF, so the reference alone must change the key.
  Reg(0x2200, 0x3);  // stencil on
  const gfx::GraphicsPipeline* stencil = Get(colour_);
  const uint64_t stencil_key = PipelineCache().last_key;
  Reg(0x210D, 0x00FFFF02);
  EXPECT_NE(Get(colour_), nullptr);
  EXPECT_NE(PipelineCache().last_key, stencil_key) << "another reference";
  EXPECT_NE(stencil, plain);
  // Mode 2 culls exactly one side, so from here the two viewport scales are read.
  Reg(0x2205, 2);  // cull back; y scale -1
  Get(colour_);
  const uint64_t back = PipelineCache().last_key;
  Reg(0x2111, 0x3F800000);  // y scale +1 flips the cull mode
  Get(colour_);
  EXPECT_NE(PipelineCache().last_key, back);
  // With mode 0 nothing is culled and the scales are recorded as 0, so the sign change below must
  // leave the key as it was.
  Reg(0x2205, 0);
  Get(colour_);
  const uint64_t none = PipelineCache().last_key;
  Reg(0x2111, 0xBF800000);
  Get(colour_);
  EXPECT_EQ(PipelineCache().last_key, none) << "scales unused without culling";
}

TEST_F(Pipelines, DepthOffsetIsLoggedOncePerPair) {
  testkit::LogCapture log;
  // The offsets apply when the depth test is on, the topology is a triangle one and bit 11 or 12
  // of the mode control is set; this and the next write arrange that.
  Reg(0x2200, 0x2 | 0x4 | 3u << 4);  // depth test and write, less-equal
  Reg(0x2205, 1u << 11);
  Reg(0x2380, 0x41000000);  // scale 8
  Reg(0x2381, 0x40000000);  // offset 2
  EXPECT_NE(Get(colour_), nullptr);
  // Another pixel shader misses the cache and reaches the logging code again with the same
  // offsets, so the single line below is owed to the set of logged pairs.
  EXPECT_NE(Get(textured_), nullptr);
  EXPECT_EQ(log.Count("host render: depth offset 2, slope 8"), 1u);
}

TEST_F(Pipelines, DxilEntryGivesNoPipelineRememberedAndSaidOnce) {
  testkit::LogCapture log;
  EXPECT_EQ(Get(dxil_), nullptr);
  // Answered from the last lookup, whose result is null, so no second line is logged.
  EXPECT_EQ(Get(dxil_), nullptr);
  EXPECT_TRUE(dxil_.shader_tried);
  // Colour 28 is R8G8B8A8_UNORM and depth 19 is R32G8X24_TYPELESS in HostFormat.
  EXPECT_EQ(log.Count("host render: no pipeline for vertex 0000000000001000 + pixel 0000000000004000 (2 inputs, "
                      "blend 00010001, color 28, depth 19)"),
            1u);
  // The failure takes up an entry of its own, a null pointer under its key.
  EXPECT_EQ(PipelineCache().pipelines.size(), 1u);
}

TEST_F(Pipelines, ShaderWithoutTranslationOrOutsideTheBlob) {
  ShaderDesc none;
  // It gets no cache entry, so MakeShader returns before it looks at the blob.
  none.key = 0x5000;
  none.pixel = true;
  testkit::LogCapture log;
  EXPECT_EQ(Get(none), nullptr);
  // The entry starts exactly at the blob's end, so its offset plus 16 exceeds the size and the
  // bounds check refuses it.
  ShaderCacheEntry outside{0x6000, static_cast<uint32_t>(Renderer().dxil.size()), 16, {}};
  ShaderDesc past;
  past.key = 0x6000;
  past.pixel = true;
  past.cache_entry = &outside;
  EXPECT_EQ(Get(past), nullptr);
  EXPECT_EQ(past.shader, nullptr);
  // The two shaders have different keys, so each is a separate miss with its own line.
  EXPECT_EQ(log.Count("host render: no pipeline for vertex"), 2u);
}

}  // namespace
