/*
 * Moves texel data between the CPU and textures for tests, one blocking submission at a time. A
 * GpuContext bundles the device, queue, command list and fence; uploads and readbacks record a
 * copy between Begin and Submit, through a temporary buffer laid out as the device demands.
 * Callers see only tightly packed rows, with the device's row padding added or removed here.
 */
#include "tests/support/gpu_readback.h"

#include <cstring>

namespace testkit {

void GpuContext::Begin() { list->BeginCommandList(); }

// Returns only after the fence is reached, so callers may then map or free the buffers the
// commands used.
void GpuContext::Submit() {
  list->EndCommandList();
  queue->ExecuteCommandLists({list.get()}, {}, {}, fence.get());
  queue->WaitForCommandFence(fence.get());
}

std::unique_ptr<GpuContext> GpuContextOn(gfx::Device* device, gfx::CommandQueue* queue) {
  auto gpu = std::make_unique<GpuContext>();
  if (!device || !queue) return gpu;
  gpu->list = queue->CreateCommandList();
  gpu->fence = device->CreateCommandFence();
  // The device and queue are set only when both the list and the fence were made, so a null
  // `device` marks a context that can't be used. The returned pointer itself is not null.
  if (gpu->list && gpu->fence) {
    gpu->device = device;
    gpu->queue = queue;
  }
  return gpu;
}

GpuContext& TestGpu() {
  // Members are initialised in the order declared and each one uses those before it, so they must
  // not be reordered. A step that fails leaves the later ones null, and the context comes out
  // without a device.
  struct Owned {
    std::unique_ptr<gfx::RenderInterface> render_interface = gfx::CreateRenderInterface();
    std::unique_ptr<gfx::Device> device =
        render_interface ? render_interface->CreateRenderDevice("") : nullptr;
    std::unique_ptr<gfx::CommandQueue> queue = device ? device->CreateCommandQueue() : nullptr;
    std::unique_ptr<GpuContext> context = GpuContextOn(device.get(), queue.get());
  };
  // Kept until the program ends; the GPU is idle after every Submit.
  static Owned* owned = new Owned;
  return *owned->context;
}

uint64_t PackedSize(GpuContext& gpu, const gfx::Texture& texture, uint32_t subresource) {
  const gfx::Placement p = gpu.device->CopyablePlacement(texture, subresource, 0);
  return p.row_bytes * p.rows * p.footprint.depth;
}

bool UploadTexels(GpuContext& gpu, gfx::Texture& texture, uint32_t subresource,
                  const std::vector<uint8_t>& packed) {
  const gfx::Placement p = gpu.device->CopyablePlacement(texture, subresource, 0);
  // The data must match the packed size exactly; this is checked before anything is allocated or
  // recorded.
  if (packed.size() != p.row_bytes * p.rows * p.footprint.depth) return false;
  auto buffer = gpu.device->CreateBuffer(p.footprint.offset + p.total_bytes, gfx::HeapKind::Upload);
  if (!buffer) return false;
  auto* mapped = static_cast<uint8_t*>(buffer->MapBuffer());
  if (!mapped) return false;
  const uint32_t rows = p.rows * p.footprint.depth;
  for (uint32_t row = 0; row < rows; ++row) {
    // Rows in the buffer are `row_pitch` apart, which Direct3D 12 aligns to 256 bytes, while
    // packed rows touch. A 400-byte row has a pitch of 512, so row 2 goes from packed byte 800 to
    // buffer byte 1024. Depth slices are treated as further rows.
    std::memcpy(mapped + p.footprint.offset + uint64_t{row} * p.footprint.row_pitch,
                packed.data() + row * p.row_bytes, p.row_bytes);
  }
  buffer->UnmapBuffer();
  gpu.Begin();
  gpu.list->Barriers(gfx::Stage::Copy, {}, {{&texture, D3D12_RESOURCE_STATE_COPY_DEST}});
  gpu.list->CopyTextureRegion(gfx::CopyLocation::Of(&texture, subresource), 0, 0, 0,
                              gfx::CopyLocation::Of(buffer.get(), p.footprint));
  gpu.Submit();
  return true;
}

std::vector<uint8_t> ReadTexels(GpuContext& gpu, gfx::Texture& texture, uint32_t subresource) {
  const gfx::Placement p = gpu.device->CopyablePlacement(texture, subresource, 0);
  auto buffer = gpu.device->CreateBuffer(p.footprint.offset + p.total_bytes, gfx::HeapKind::Readback);
  if (!buffer) return {};
  gpu.Begin();
  // The texture is moved to the copy-source state and no barrier back is recorded here.
  gpu.list->Barriers(gfx::Stage::Copy, {}, {{&texture, D3D12_RESOURCE_STATE_COPY_SOURCE}});
  gpu.list->CopyTextureRegion(gfx::CopyLocation::Of(buffer.get(), p.footprint), 0, 0, 0,
                              gfx::CopyLocation::Of(&texture, subresource));
  // The copy has to finish before the buffer is mapped, or the rows read below could be stale.
  gpu.Submit();
  const auto* mapped = static_cast<const uint8_t*>(buffer->MapBuffer());
  if (!mapped) return {};
  const uint32_t rows = p.rows * p.footprint.depth;
  std::vector<uint8_t> packed(p.row_bytes * rows);
  for (uint32_t row = 0; row < rows; ++row) {
    std::memcpy(packed.data() + row * p.row_bytes,
                mapped + p.footprint.offset + uint64_t{row} * p.footprint.row_pitch, p.row_bytes);
  }
  buffer->UnmapBuffer();
  return packed;
}

// Assumes 4-byte texels: width 4, x 1, y 2 reads at (2 * 4 + 1) * 4 = 36. Reading past the end
// gives 0, which looks the same as a zero texel, and an `x` of `width` or more runs on into the
// next row.
uint32_t TexelAt(const std::vector<uint8_t>& packed, uint32_t width, uint32_t x, uint32_t y) {
  uint32_t v = 0;
  const size_t at = (size_t{y} * width + x) * 4;
  if (at + 4 <= packed.size()) std::memcpy(&v, packed.data() + at, 4);
  return v;
}

}  // namespace testkit
