/*
 * Forwards slot and release requests to the renderer's state, adding the frame number that tells
 * when a slot may be reused.
 */
#include "gpu/renderer/texture_slots.h"

#include "gpu/renderer/renderer_state.h"

uint32_t AllocDescriptorSlot(uint32_t heap) {
  RendererState& r = Renderer();
  return r.descriptor_slots.AllocDescriptorSlot(heap, r.frame_number);
}

void FreeDescriptorSlot(uint32_t heap, uint32_t& slot) {
  RendererState& r = Renderer();
  // A slot freed in frame 10 is handed out again from frame 13.
  r.descriptor_slots.FreeDescriptorSlot(heap, slot, r.frame_number);
}

// The pointer is taken by reference and left null; an empty one is ignored.
void DeferTextureRelease(std::unique_ptr<gfx::Texture>& texture) { Renderer().deferred.Defer(texture); }
void DeferTextureRelease(std::shared_ptr<gfx::Texture>& texture) { Renderer().deferred.Defer(texture); }
void DeferViewRelease(std::unique_ptr<gfx::TextureView>& view) { Renderer().deferred.Defer(view); }
void DeferViewRelease(std::shared_ptr<gfx::TextureView>& view) { Renderer().deferred.Defer(view); }
void DeferFramebufferRelease(std::unique_ptr<gfx::Framebuffer>& framebuffer) {
  Renderer().deferred.Defer(framebuffer);
}
void DeferFramebufferRelease(std::shared_ptr<gfx::Framebuffer>& framebuffer) {
  Renderer().deferred.Defer(framebuffer);
}
