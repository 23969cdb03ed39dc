// The entry to the layer: the interface (DXGI factory) and the device with
// its creating operations. Every creating operation answers null when
// Direct3D 12 refuses the object, never a half-made one.
#pragma once
#include <memory>
#include <string>

#include "gpu/gfx/command_list.h"
#include "gpu/gfx/command_queue.h"
#include "gpu/gfx/descriptor_set.h"
#include "gpu/gfx/framebuffer.h"
#include "gpu/gfx/pipeline.h"
#include "gpu/gfx/resources.h"
#include "gpu/gfx/swap_chain.h"
#include "gpu/gfx/sync.h"

namespace gfx {

class Device;

// Capacities of the device's shader-visible heaps.
constexpr uint32_t kTextureDescriptorCapacity = 8192;
constexpr uint32_t kSamplerDescriptorCapacity = 2048;

class RenderInterface {
 public:
  explicit RenderInterface(ComRef<IDXGIFactory4> factory) : factory_(std::move(factory)) {}
  // adapter_name empty: the default adapter; otherwise the first adapter
  // whose description equals it. Null on failure.
  std::unique_ptr<Device> CreateRenderDevice(const std::string& adapter_name = "");
  IDXGIFactory4* factory() const { return factory_.Get(); }

 private:
  ComRef<IDXGIFactory4> factory_;
};

// Null when Direct3D 12 is not usable (no DXGI factory).
std::unique_ptr<RenderInterface> CreateRenderInterface();

class Device {
 public:
  Device(ComRef<ID3D12Device> device, ComRef<IDXGIAdapter1> adapter, std::string adapter_name,
         ComRef<IDXGIFactory4> factory);

  std::unique_ptr<CommandQueue> CreateCommandQueue();
  std::unique_ptr<Buffer> CreateBuffer(uint64_t size, HeapKind heap);
  std::unique_ptr<Texture> CreateTexture(const TextureDesc& desc);
  std::unique_ptr<Shader> CreateShader(const void* bytes, size_t size, const char* entry,
                                       ShaderFormat format);
  std::unique_ptr<Sampler> CreateSampler(const SamplerDesc& desc);
  std::unique_ptr<PipelineLayout> CreatePipelineLayout(const PipelineLayoutDesc& desc);
  std::unique_ptr<GraphicsPipeline> CreateGraphicsPipeline(const GraphicsPipelineDesc& desc);
  // A range of count descriptors in the heap of its kind.
  std::unique_ptr<DescriptorSet> CreateDescriptorSet(RangeKind kind, uint32_t count);
  std::unique_ptr<Framebuffer> CreateFramebuffer(std::vector<Texture*> colour, Texture* depth);
  std::unique_ptr<Fence> CreateCommandFence();
  std::unique_ptr<Semaphore> CreateCommandSemaphore();

  // The placement of one subresource of a texture in a buffer at offset
  // (rounded up to 512), rows 256-aligned.
  Placement CopyablePlacement(const Texture& texture, uint32_t subresource, uint64_t offset) const;

  const std::string& GetAdapterName() const { return adapter_name_; }
  bool texture_heap_ready() const { return texture_heap_ && sampler_heap_; }
  ID3D12Device* native() const { return device_.Get(); }
  IDXGIAdapter1* adapter() const { return adapter_.Get(); }

 private:
  ComRef<ID3D12Device> device_;
  ComRef<IDXGIAdapter1> adapter_;
  std::string adapter_name_;
  ComRef<IDXGIFactory4> factory_;  // for the queues' swap chains
  std::shared_ptr<DescriptorHeap> texture_heap_;
  std::shared_ptr<DescriptorHeap> sampler_heap_;
};

}  // namespace gfx
