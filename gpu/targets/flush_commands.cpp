/*
 * Hands out the current slot's open command list, and can split a frame's recording in the middle,
 * putting back the layout and descriptor sets that the reopened list would otherwise lack.
 */
#include "gpu/targets/flush_commands.h"

#include <memory>

#include "gpu/renderer/frame_slots.h"
#include "gpu/renderer/renderer_state.h"
#include "gpu/renderer/video_device.h"
#include "gpu/targets/edram_surfaces.h"

gfx::CommandList* FrameCommandList() {
  BeginFrameCommands();
  RendererState& r = Renderer();
  gfx::CommandList* list = r.slots[r.current_slot].list.get();
  return list && list->open() ? list : nullptr;
}

void FlushCommands() {
  RendererState& r = Renderer();
  gfx::CommandList* list = r.slots[r.current_slot].list.get();
  gfx::CommandQueue* queue = GetCommandQueue();
  gfx::Device* device = GetRenderDevice();
  if (!list || !list->open() || !queue || !device) return;
  static std::unique_ptr<gfx::Fence> fence = device->CreateCommandFence();
  if (!fence) return;
  // The list must be closed before the queue takes it, and the wait comes before reopening, so
  // recording restarts only after the GPU has finished this list.
  list->EndCommandList();
  queue->ExecuteCommandLists({list}, {}, {}, fence.get());
  queue->WaitForCommandFence(fence.get());
  list->BeginCommandList();
  list->SetGraphicsPipelineLayout(r.layout.get());
  for (uint32_t s = 0; s < kRendererSetCount; ++s) list->SetGraphicsDescriptorSet(r.sets[s].get(), s);
  // The reopened list has no framebuffer set.
  Edram().current_framebuffer = nullptr;
}
