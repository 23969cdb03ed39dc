// Descriptor slots counted in the renderer's frames, and objects whose
// release waits for the fence of the frame that deferred them.
#include <gtest/gtest.h>

#include "gpu/renderer/frame_slots.h"
#include "gpu/renderer/renderer_state.h"
#include "gpu/renderer/start_renderer.h"
#include "gpu/renderer/texture_slots.h"
#include "gpu/renderer/video_device.h"
#include "runtime/binding/shader_archive.h"
#include "tests/support/shader_archive_writer.h"

namespace {

class FrameSlotsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(CreateVideoDevice());
    ResetRendererForTests();
    bytes_ = testkit::MakeShaderArchive({});
    ShaderArchive views;
    ASSERT_TRUE(CheckShaderArchive(reinterpret_cast<const uint8_t*>(bytes_.data()), bytes_.size(), &views));
    SetShaderArchive(views);
    StartRenderer();
    ASSERT_TRUE(RendererReady());
  }
  void TearDown() override {
    ResetRendererForTests();
    SetShaderArchive(ShaderArchive{});
  }
  // One frame end as the frame end runs it: the frame number moves on, the
  // current slot is submitted, the other slot becomes current.
  void EndOneFrame() {
    Renderer().frame_number++;
    BeginFrameCommands();
    SubmitFrameSlot();
    SwapFrameSlots();
    ClearFrameCommandsBegun();
  }
  std::string bytes_;
};

TEST_F(FrameSlotsTest, FreedSlotReturnsThreeFramesLater) {
  while (Renderer().frame_number < 10) EndOneFrame();
  uint32_t slot = AllocDescriptorSlot(0);
  EXPECT_EQ(slot, 2u);  // 0 and 1 hold the default textures
  const uint32_t freed = slot;
  FreeDescriptorSlot(0, slot);
  EXPECT_EQ(slot, 0u);
  EndOneFrame();  // 11
  EXPECT_NE(AllocDescriptorSlot(0), freed);
  EndOneFrame();  // 12
  EXPECT_NE(AllocDescriptorSlot(0), freed);
  EndOneFrame();  // 13
  EXPECT_EQ(AllocDescriptorSlot(0), freed);
  uint32_t none = 0;
  FreeDescriptorSlot(1, none);  // slot 0: nothing queued
  EXPECT_EQ(AllocDescriptorSlot(1), 1u);
}

TEST_F(FrameSlotsTest, DeferredTextureLivesUntilItsFrameFencePassed) {
  gfx::TextureDesc desc;
  desc.width = desc.height = 8;
  std::shared_ptr<gfx::Texture> texture = GetRenderDevice()->CreateTexture(desc);
  ASSERT_TRUE(texture);
  std::weak_ptr<gfx::Texture> watch = texture;
  std::unique_ptr<gfx::TextureView> view = texture->CreateTextureView({});
  ASSERT_TRUE(view);
  const uint32_t slot = Renderer().current_slot;
  BeginFrameCommands();
  EXPECT_TRUE(Renderer().slots[slot].list->open());
  DeferTextureRelease(texture);
  DeferViewRelease(view);
  EXPECT_EQ(texture, nullptr);
  EXPECT_EQ(view, nullptr);
  std::unique_ptr<gfx::Texture> nothing;
  DeferTextureRelease(nothing);  // ignored
  EXPECT_EQ(Renderer().deferred.pending(), 2u);

  EndOneFrame();  // the frame that deferred it is now in flight
  EXPECT_FALSE(watch.expired());
  EXPECT_NE(Renderer().current_slot, slot);
  EndOneFrame();  // its slot's fence was waited for: released
  EXPECT_TRUE(watch.expired());
  EXPECT_TRUE(FrameSlotFence(slot)->Passed());
  EXPECT_EQ(Renderer().deferred.pending(), 0u);
}

TEST_F(FrameSlotsTest, SwapMovesTheUploadArenaToTheOtherBuffer) {
  RendererState& r = Renderer();
  EXPECT_NE(AllocUpload(r.upload, 4096, 256).address, nullptr);
  EXPECT_EQ(r.upload.used, 4096u);
  EndOneFrame();
  EXPECT_EQ(r.current_slot, 1u);
  EXPECT_EQ(r.upload.mapped, r.slots[1].mapped);
  EXPECT_EQ(r.upload.used, 0u);
  EXPECT_TRUE(FrameInFlight(0));
  EndOneFrame();
  EXPECT_EQ(r.current_slot, 0u);
  EXPECT_FALSE(FrameInFlight(0));  // waited for when it became current again
  EXPECT_TRUE(FrameInFlight(1));
}

}  // namespace
