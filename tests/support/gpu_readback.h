// Device tests' helpers: one Direct3D 12 device for the test program, and
// texel transfers through upload and readback buffers that wait for the GPU.
#pragma once
#include <cstdint>
#include <vector>

#include "gpu/gfx/device.h"

namespace testkit {

struct GpuContext {
  gfx::Device* device = nullptr;
  gfx::CommandQueue* queue = nullptr;
  std::unique_ptr<gfx::CommandList> list;
  std::unique_ptr<gfx::Fence> fence;

  // Opens the list; Submit ends it, runs it and waits for it.
  void Begin();
  void Submit();
};

// A device and queue of its own for the program (null device: Direct3D 12 is not usable here).
GpuContext& TestGpu();
// A context on a given device and queue (the renderer's own).
std::unique_ptr<GpuContext> GpuContextOn(gfx::Device* device, gfx::CommandQueue* queue);

// Tightly packed rows (of blocks for block-compressed formats) into and out
// of one subresource; the texture is left in the copy layout.
bool UploadTexels(GpuContext& gpu, gfx::Texture& texture, uint32_t subresource,
                  const std::vector<uint8_t>& packed);
std::vector<uint8_t> ReadTexels(GpuContext& gpu, gfx::Texture& texture, uint32_t subresource);
// The packed bytes of one subresource.
uint64_t PackedSize(GpuContext& gpu, const gfx::Texture& texture, uint32_t subresource);
// The 32-bit word at texel (x, y) of packed R8G8B8A8 rows of the given width.
uint32_t TexelAt(const std::vector<uint8_t>& packed, uint32_t width, uint32_t x, uint32_t y);

}  // namespace testkit
