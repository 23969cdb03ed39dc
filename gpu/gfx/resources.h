// Buffers, textures, texture views and samplers. Each object owns its
// Direct3D 12 object; destroying it releases that object. A texture keeps
// the layout (resource state) it was last moved to, so that barriers name
// only the new layout.
#pragma once
#include <memory>

#include "gpu/gfx/gfx_types.h"

namespace gfx {

class Buffer {
 public:
  Buffer(ComRef<ID3D12Resource> resource, uint64_t size, HeapKind heap)
      : resource_(std::move(resource)), size_(size), heap_(heap) {}
  // Null when the buffer can't be mapped (a default-heap buffer, or a failure).
  void* MapBuffer();
  void UnmapBuffer();
  uint64_t size() const { return size_; }
  HeapKind heap() const { return heap_; }
  ID3D12Resource* native() const { return resource_.Get(); }
  D3D12_GPU_VIRTUAL_ADDRESS gpu_address() const;

 private:
  ComRef<ID3D12Resource> resource_;
  uint64_t size_;
  HeapKind heap_;
};

class TextureView;

class Texture {
 public:
  Texture(ComRef<ID3D12Resource> resource, const TextureDesc& desc)
      : resource_(std::move(resource)), desc_(desc), layout_(desc.layout) {}
  // Null when Direct3D 12 refuses the view.
  std::unique_ptr<TextureView> CreateTextureView(const TextureViewDesc& desc) const;
  const TextureDesc& desc() const { return desc_; }
  ID3D12Resource* native() const { return resource_.Get(); }
  D3D12_RESOURCE_STATES layout() const { return layout_; }
  void set_layout(D3D12_RESOURCE_STATES layout) { layout_ = layout; }
  // Subresources of one plane (levels x layers); depth-stencil formats have two planes.
  uint32_t SubresourceCount() const;

 private:
  ComRef<ID3D12Resource> resource_;
  TextureDesc desc_;
  D3D12_RESOURCE_STATES layout_;
};

// A shader-resource view description of a texture, written into a
// descriptor set by DescriptorSet::SetTexture.
class TextureView {
 public:
  TextureView(const Texture& texture, const D3D12_SHADER_RESOURCE_VIEW_DESC& desc)
      : texture_(texture.native()), desc_(desc) {}
  const D3D12_SHADER_RESOURCE_VIEW_DESC& desc() const { return desc_; }
  ID3D12Resource* native() const { return texture_.Get(); }

 private:
  ComRef<ID3D12Resource> texture_;
  D3D12_SHADER_RESOURCE_VIEW_DESC desc_;
};

// The view Direct3D 12 would make by default for a texture, or the one desc asks for.
bool MakeShaderResourceView(const TextureDesc& texture, const TextureViewDesc& desc,
                            D3D12_SHADER_RESOURCE_VIEW_DESC* out);

class Sampler {
 public:
  explicit Sampler(const D3D12_SAMPLER_DESC& desc) : desc_(desc) {}
  const D3D12_SAMPLER_DESC& desc() const { return desc_; }

 private:
  D3D12_SAMPLER_DESC desc_;
};

D3D12_SAMPLER_DESC ToNativeSampler(const SamplerDesc& desc);

}  // namespace gfx
