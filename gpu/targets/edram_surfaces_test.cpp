// EDRAM surfaces on the renderer's device: sizes, keys, the framebuffer
// cache and clears that reach overlapping surfaces, read back from the GPU.
#include "gpu/targets/edram_surfaces.h"

#include "gpu/edram/edram_registers.h"
#include "gpu/renderer/renderer_state.h"
#include "tests/support/renderer_fixture.h"
#include "tests/support/log_capture.h"

namespace {

using testkit::RendererFixture;

class EdramSurfaces : public RendererFixture {
 protected:
  void SetUp() override {
    RendererFixture::SetUp();
    Reg(RB_SURFACE_INFO, 1280);
  }
  // Fills the whole surface with a colour through an EDRAM clear of its own tiles.
  static void Fill(EdramSurface& s, ClearColour colour) {
    EdramClear c;
    c.base_tile = s.base_tile;
    c.pitch = s.width;
    c.bottom_row = s.height;
    c.edram_format = s.edram_format;
    c.colour = colour;
    ClearEdram(c);
  }
};

TEST_F(EdramSurfaces, RowsRoundUpToSixteenUpTo4096AndTexturesAreReused) {
  testkit::LogCapture log;
  EdramSurface* s = GetEdramSurface(0, false, 5);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->height, 16u);
  EXPECT_EQ(s->texture->desc().height, 16u);
  EXPECT_EQ(log.Count("host render: EDRAM colour surface at tile 0, format 0, 1280x16"), 1u);
  ASSERT_EQ(GetEdramSurface(0, false, 720), s);
  const gfx::Texture* tall = s->texture.get();
  EXPECT_EQ(GetEdramSurface(0, false, 600)->texture.get(), tall);
  EXPECT_EQ(s->height, 720u);
  EXPECT_EQ(GetEdramSurface(1u << 16, false, 16), s) << "8_8_8_8 with gamma is the same surface";
  EXPECT_EQ(GetEdramSurface(0, false, 4100)->height, 4096u);
  EXPECT_NE(GetEdramSurface(10u << 16, false, 16), GetEdramSurface(12u << 16, false, 16));
  EdramSurface* d = GetEdramSurface(0, true, 720);
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(d->depth);
  EXPECT_EQ(d->texture->desc().format, DXGI_FORMAT_R32G8X24_TYPELESS);
  EXPECT_EQ(log.Count("host render: EDRAM depth surface at tile 0, format 0, 1280x720"), 1u);
  Reg(RB_SURFACE_INFO, 0);
  EXPECT_EQ(GetEdramSurface(0, false, 16), nullptr) << "pitch 0 gives no surface";
}

TEST_F(EdramSurfaces, FramebuffersAreCachedAndDroppedWhenASurfaceGrows) {
  EdramSurface* c = GetEdramSurface(0, false, 64);
  EdramSurface* d = GetEdramSurface(0, true, 64);
  BindRenderTargets(c, d);
  const gfx::Framebuffer* first = Edram().current_framebuffer;
  ASSERT_NE(first, nullptr);
  BindRenderTargets(c, d);
  EXPECT_EQ(Edram().current_framebuffer, first);
  BindRenderTargets(c, nullptr);
  EXPECT_EQ(Edram().framebuffers.size(), 2u);
  GetEdramSurface(0, false, 128);
  EXPECT_TRUE(Edram().framebuffers.empty());
  EXPECT_EQ(Edram().current_framebuffer, nullptr);
}

// A clear from tile 0 over 64 rows of a 1280-pixel surface (16 tiles a row)
// covers tiles 0-63: a surface at tile 48 gets its first tile row (rows 0-15)
// only, and a depth surface there is not touched.
TEST_F(EdramSurfaces, ClearReachesOverlappingSurfacesOfItsKindInTheirOwnRows) {
  EdramSurface* s = GetEdramSurface(48, false, 64);
  EdramSurface* d = GetEdramSurface(48, true, 64);
  ASSERT_TRUE(s && d);
  Fill(*s, {0, 0, 1, 1});
  EdramClear red;
  red.pitch = 1280;
  red.bottom_row = 64;
  red.colour = {1, 0, 0, 1};
  ClearEdram(red);
  const std::vector<uint8_t> texels = Read(*s->texture);
  EXPECT_EQ(testkit::TexelAt(texels, 1280, 0, 0), 0xFF0000FFu);
  EXPECT_EQ(testkit::TexelAt(texels, 1280, 1279, 15), 0xFF0000FFu);
  EXPECT_EQ(testkit::TexelAt(texels, 1280, 0, 16), 0xFFFF0000u);
  EXPECT_EQ(testkit::TexelAt(texels, 1280, 640, 63), 0xFFFF0000u);
  EXPECT_EQ(s->clear_colour, (ClearColour{1, 0, 0, 1}));
  EXPECT_EQ(d->clear_depth, 1.0f);

  // Rows 64-127 from tile 0 are tiles 64-127: rows 16-63 of the surface at
  // tile 48. A clear starting below its first row keeps its stored colour.
  EdramClear lower = red;
  lower.top_row = 64;
  lower.bottom_row = 128;
  lower.colour = {0, 1, 0, 1};
  ClearEdram(lower);
  EXPECT_EQ(s->clear_colour, (ClearColour{1, 0, 0, 1}));
  const std::vector<uint8_t> after = Read(*s->texture);
  EXPECT_EQ(testkit::TexelAt(after, 1280, 0, 15), 0xFF0000FFu);
  EXPECT_EQ(testkit::TexelAt(after, 1280, 0, 16), 0xFF00FF00u);
}

TEST_F(EdramSurfaces, DepthClearsStoreTheirValuesWhenTheyStartAtRowZero) {
  EdramSurface* d = GetEdramSurface(0, true, 64);
  ASSERT_NE(d, nullptr);
  EdramClear c;
  c.pitch = 1280;
  c.bottom_row = 64;
  c.depth = true;
  c.depth_value = 0.25f;
  c.stencil_value = 7;
  c.clear_depth = c.clear_stencil = true;
  ClearEdram(c);
  EXPECT_EQ(d->clear_depth, 0.25f);
  EXPECT_EQ(d->clear_stencil, 7u);
  c.clear_stencil = false;
  c.depth_value = 0.5f;
  c.stencil_value = 9;
  ClearEdram(c);
  EXPECT_EQ(d->clear_depth, 0.5f);
  EXPECT_EQ(d->clear_stencil, 7u) << "stencil not cleared";
}

}  // namespace

namespace {

// A scene drawn in two strips of 360 rows: the second strip (window offset
// -360) in frame 1 makes the first strip of frame 2 start a merge over 720 rows.
class MergedScene : public EdramSurfaces {
 protected:
  static void Strip(int32_t offset_y, uint32_t top, uint32_t bottom) {
    Reg(PA_SC_WINDOW_OFFSET, (static_cast<uint32_t>(offset_y) & 0x7FFF) << 16);
    Reg(PA_SC_WINDOW_SCISSOR_TL, top << 16);
    Reg(PA_SC_WINDOW_SCISSOR_BR, 1280 | bottom << 16);
    Reg(PA_SU_SC_MODE_CNTL, 0x10000);
  }
  void StartMerge() {
    Renderer().frame_number = 1;
    Strip(-360, 360, 720);
    EXPECT_EQ(MergeStrip(0x1111), kStripDrawNormally);
    Renderer().frame_number = 2;
    Strip(0, 0, 360);
    ASSERT_EQ(MergeStrip(0x2222), kStripDrawMerged);
    ASSERT_TRUE(Edram().strips.active());
  }
};

TEST_F(MergedScene, FirstBindClearsAFreshSurfaceWholeAndAKnownOneBelowTheFirstStrip) {
  StartMerge();
  EdramSurface* s = BindEdramSurface(0, false);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->height, 720u) << "the scene's height";
  EXPECT_FALSE(s->fresh);
  EXPECT_EQ(testkit::TexelAt(Read(*s->texture), 1280, 0, 700), 0u) << "cleared to its stored colour (0)";
  // Cleared red (below the first strip, as the merge keeps clears), then bound
  // again in the same scene: not cleared again.
  Fill(*s, {1, 0, 0, 1});
  EXPECT_EQ(BindEdramSurface(0, false), s);
  EXPECT_EQ(testkit::TexelAt(Read(*s->texture), 1280, 0, 700), 0xFF0000FFu);

  // In the next merge the known surface is cleared only below the first strip.
  s->clear_colour = {0, 1, 0, 1};
  Strip(-360, 360, 720);  // the second strip of frame 2
  EXPECT_EQ(MergeStrip(0x1111), kStripDrawMerged);
  Edram().strips.EndFrame(2);
  Renderer().frame_number = 3;
  Strip(-360, 360, 720);
  MergeStrip(0x1111);
  Renderer().frame_number = 4;
  Strip(0, 0, 360);
  ASSERT_EQ(MergeStrip(0x2222), kStripDrawMerged);
  ASSERT_EQ(BindEdramSurface(0, false), s);
  const std::vector<uint8_t> texels = Read(*s->texture);
  EXPECT_EQ(testkit::TexelAt(texels, 1280, 0, 359), 0u) << "the first strip's rows are kept";
  EXPECT_EQ(testkit::TexelAt(texels, 1280, 0, 360), 0xFF00FF00u);
  EXPECT_EQ(testkit::TexelAt(texels, 1280, 0, 719), 0xFF00FF00u);
}

TEST_F(MergedScene, ClearsOfASceneSurfaceStayBelowTheFirstStrip) {
  StartMerge();
  EdramSurface* s = BindEdramSurface(0, false);
  ASSERT_NE(s, nullptr);
  Fill(*s, {0, 0, 1, 1});
  const std::vector<uint8_t> texels = Read(*s->texture);
  EXPECT_EQ(testkit::TexelAt(texels, 1280, 0, 0), 0u);
  EXPECT_EQ(testkit::TexelAt(texels, 1280, 0, 360), 0xFFFF0000u);
}

}  // namespace
