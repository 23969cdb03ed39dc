/*
 * Builds the renderer's state in dependent steps and publishes it with SetRendererReady at the
 * very end. A failed step logs and returns, which leaves the flag unset and the objects made so
 * far in place. The order matters: the default textures need slot 0's list and the descriptor
 * sets, and the default sampler is written into the sampler set.
 */
#include "gpu/renderer/start_renderer.h"

#include "gpu/renderer/renderer_state.h"
#include "gpu/renderer/video_device.h"
#include "runtime/binding/shader_archive.h"
#include "runtime/log/log.h"

gfx::PipelineLayoutDesc RendererLayoutDesc() {
  gfx::PipelineLayoutDesc desc;
  desc.sets = {{gfx::RangeKind::Texture, 0, 0, gfx::kUnbounded},
               {gfx::RangeKind::Texture, 0, 1, gfx::kUnbounded},
               {gfx::RangeKind::Texture, 0, 2, gfx::kUnbounded},
               {gfx::RangeKind::Sampler, 0, 3, gfx::kUnbounded}};
  for (uint32_t b = 0; b < kRootBufferCount; ++b) desc.root_buffers.push_back({b, 4});
  return desc;
}

uint32_t RendererSetCapacity(uint32_t set) {
  switch (set) {
    case TextureSet2D: return TextureSlotCount();
    case TextureSet3D:
    case TextureSetCube:
    case SamplerSet: return 256;
    default: return 0;
  }
}

namespace {
// Runs twice for slot 0: first for the list alone, then with with_buffer set for the upload
// buffer. The null check keeps the list from the first call. The buffer is left mapped, so mapped
// is usable for as long as upload exists.
bool MakeFrameSlot(gfx::Device& device, gfx::CommandQueue& queue, FrameSlot& slot, bool with_buffer) {
  if (!slot.list) slot.list = queue.CreateCommandList();
  if (!slot.list) return false;
  if (!with_buffer) return true;
  slot.upload = device.CreateBuffer(kUploadBufferBytes, gfx::HeapKind::Upload);
  if (!BufferIsValid(slot.upload.get())) return false;
  slot.mapped = static_cast<uint8_t*>(slot.upload->MapBuffer());
  return slot.mapped != nullptr;
}

bool MakeDefaultSampler(gfx::Device& device, RendererState& r) {
  gfx::SamplerDesc desc;  // linear, wrap, no bias, no anisotropy, opaque black border, all levels
  auto sampler = device.CreateSampler(desc);
  if (!sampler) return false;
  r.sets[SamplerSet]->SetSampler(0, sampler.get());
  r.samplers.samplers.clear();
  r.samplers.samplers.push_back(std::move(sampler));
  // Lookups by kDefaultSamplerKey find index 0, which is both the descriptor just written and the
  // sampler's place in the vector.
  r.samplers.index_of_key[kDefaultSamplerKey] = 0;
  return true;
}
}  // namespace

void StartRenderer() {
  RendererState& r = Renderer();
  const ShaderArchive& archive = TheShaderArchive();
  // Unpacking comes first, so a bad archive stops the start before a GPU object is made.
  if (!UnpackShaderArchive(archive, r.dxil)) {
    Log("host render: shader cache does not decompress");
    return;
  }
  gfx::Device* device = GetRenderDevice();
  gfx::CommandQueue* queue = GetCommandQueue();
  if (!device || !queue) {
    Log("host render: there is no device to start on");
    return;
  }
  if (!MakeFrameSlot(*device, *queue, r.slots[0], false)) {
    Log("host render: could not create the frame's command list");
    return;
  }
  r.layout = device->CreatePipelineLayout(RendererLayoutDesc());
  if (!r.layout) {
    Log("host render: could not create the pipeline layout");
    return;
  }
  for (uint32_t s = 0; s < kRendererSetCount; ++s) {
    r.sets[s] = device->CreateDescriptorSet(s == SamplerSet ? gfx::RangeKind::Sampler : gfx::RangeKind::Texture,
                                            RendererSetCapacity(s));
    if (!r.sets[s]) {
      Log("host render: could not create descriptor set %u", s);
      return;
    }
  }
  // Slot 0's buffer, then slot 1's list and buffer.
  if (!MakeFrameSlot(*device, *queue, r.slots[0], true) || !MakeFrameSlot(*device, *queue, r.slots[1], true)) {
    Log("host render: could not create the frame slots' upload buffers");
    return;
  }
  // The arena must point at slot 0 before the default textures are made, because they are filled
  // through that slot.
  r.current_slot = 0;
  r.upload.mapped = r.slots[0].mapped;
  r.upload.Reset();
  if (!MakeDefaultTextures()) {
    Log("host render: could not create the default textures");
    return;
  }
  if (!MakeDefaultSampler(*device, r)) {
    Log("host render: could not create the default sampler");
    return;
  }
  // Whole kilobytes, rounded down: 6000 unpacked bytes log as 5 KB.
  Log("host render: ready (%zu translated shaders, %zu KB of DXIL)", static_cast<size_t>(archive.entry_count),
      static_cast<size_t>(archive.unpacked_size / 1024));
  // Read by the "gpu" thread without a lock: published after everything exists.
  SetRendererReady();
}
