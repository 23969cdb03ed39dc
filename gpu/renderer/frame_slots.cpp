/*
 * Cycles two frame slots: the first command opens and binds the current slot's list, the frame end
 * submits it with the slot's fence, and the swap waits for the other slot before its upload buffer
 * is written again.
 */
#include "gpu/renderer/frame_slots.h"

#include "gpu/renderer/renderer_state.h"
#include "gpu/renderer/video_device.h"

void BeginFrameCommands() {
  RendererState& r = Renderer();
  if (r.commands_begun) return;
  gfx::CommandList* list = r.slots[r.current_slot].list.get();
  if (!list) return;
  r.upload.Reset();
  if (!list->open()) list->BeginCommandList();
  list->SetGraphicsPipelineLayout(r.layout.get());
  for (uint32_t s = 0; s < kRendererSetCount; ++s) list->SetGraphicsDescriptorSet(r.sets[s].get(), s);
  r.commands_begun = true;
}

void ClearFrameCommandsBegun() { Renderer().commands_begun = false; }

void SubmitFrameSlot() {
  RendererState& r = Renderer();
  const uint32_t slot = r.current_slot;
  gfx::CommandList* list = r.slots[slot].list.get();
  gfx::CommandQueue* queue = GetCommandQueue();
  if (!queue) return;
  if (list && list->open()) {
    list->EndCommandList();
    queue->ExecuteCommandLists({list}, {}, {}, FrameSlotFence(slot));
  } else {
    // SetFrameInFlight below marks the slot in either branch, so the fence must be signalled here
    // too or the next wait on the slot would not end.
    queue->ExecuteCommandLists({}, {}, {}, FrameSlotFence(slot));
  }
  SetFrameInFlight(slot);
}

void SwapFrameSlots() {
  RendererState& r = Renderer();
  r.current_slot ^= 1;
  r.upload.mapped = r.slots[r.current_slot].mapped;
  r.upload.Reset();
  WaitFrameFence(r.current_slot);
  // The previous list now holds what the frame of the slot just waited for
  // deferred: its fence has passed.
  r.deferred.EndFrame();
}
