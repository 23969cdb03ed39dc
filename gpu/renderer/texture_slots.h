// Descriptor slots of the three texture sets and the release of objects the
// GPU may still read, on the renderer's own state: slots are counted in the
// renderer's frames, and released objects wait in the current frame's list
// until that frame's fence has passed. "gpu" thread only.
#pragma once
#include <memory>

#include "gpu/gfx/device.h"

// heap 0: TextureSet2D, 1: TextureSet3D, 2: TextureSetCube. 0 = the heap is full.
uint32_t AllocDescriptorSlot(uint32_t heap);
// Queues a non-zero slot with the current frame number; slot becomes 0.
void FreeDescriptorSlot(uint32_t heap, uint32_t& slot);

void DeferTextureRelease(std::unique_ptr<gfx::Texture>& texture);
void DeferTextureRelease(std::shared_ptr<gfx::Texture>& texture);
void DeferViewRelease(std::unique_ptr<gfx::TextureView>& view);
void DeferViewRelease(std::shared_ptr<gfx::TextureView>& view);
void DeferFramebufferRelease(std::unique_ptr<gfx::Framebuffer>& framebuffer);
void DeferFramebufferRelease(std::shared_ptr<gfx::Framebuffer>& framebuffer);
