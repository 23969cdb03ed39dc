/*
 * Owns the single renderer state and, apart from it, the atomic flag that publishes it.
 */
#include "gpu/renderer/renderer_state.h"

#include "gpu/renderer/video_device.h"

namespace {
RendererState* g_renderer = new RendererState;
std::atomic<bool> g_ready{false};
}  // namespace

RendererState& Renderer() { return *g_renderer; }

gfx::DescriptorSet* TextureSetOfHeap(uint32_t heap) {
  return heap < kDescriptorHeapCount ? g_renderer->sets[heap].get() : nullptr;
}

bool RendererReady() { return g_ready.load(std::memory_order_acquire); }
void SetRendererReady() { g_ready.store(true, std::memory_order_release); }

void ResetRendererForTests() {
  // Deleting the state frees lists, buffers and textures, so both slots must be idle on the GPU
  // first.
  WaitFrameFence(0);
  WaitFrameFence(1);
  g_ready.store(false);
  delete g_renderer;
  g_renderer = new RendererState;
}
