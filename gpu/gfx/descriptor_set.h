// Descriptor sets: ranges of the device's two shader-visible heaps (one for
// texture views, one for samplers). The renderer's texture sets share the
// first heap; the sampler set lives in the second.
#pragma once
#include <memory>

#include "gpu/gfx/gfx_types.h"

namespace gfx {

class Texture;
class TextureView;
class Sampler;

// One shader-visible heap handed out in ranges; a set gives its range back
// when it is destroyed.
class DescriptorHeap {
 public:
  DescriptorHeap(ComRef<ID3D12DescriptorHeap> heap, uint32_t capacity, uint32_t increment)
      : heap_(std::move(heap)), free_{{0, capacity}}, increment_(increment) {}
  // First index of a range of count descriptors (the first free range that
  // holds it); UINT32_MAX when none does.
  uint32_t Reserve(uint32_t count);
  void Release(uint32_t first, uint32_t count);
  D3D12_CPU_DESCRIPTOR_HANDLE Cpu(uint32_t index) const;
  D3D12_GPU_DESCRIPTOR_HANDLE Gpu(uint32_t index) const;
  ID3D12DescriptorHeap* native() const { return heap_.Get(); }

 private:
  struct Range {
    uint32_t first, count;
  };
  ComRef<ID3D12DescriptorHeap> heap_;
  std::vector<Range> free_;  // sorted by first, never adjacent
  uint32_t increment_;
};

class DescriptorSet {
 public:
  DescriptorSet(ID3D12Device* device, std::shared_ptr<DescriptorHeap> heap, RangeKind kind,
                uint32_t first, uint32_t count);
  ~DescriptorSet();
  DescriptorSet(const DescriptorSet&) = delete;
  DescriptorSet& operator=(const DescriptorSet&) = delete;
  // Writes the texture's view (the given one, or the texture's default view)
  // at index. layout is the layout the texture will be in when read. An index
  // outside the set, or a null texture, is ignored.
  void SetTexture(uint32_t index, const Texture* texture, D3D12_RESOURCE_STATES layout,
                  const TextureView* view = nullptr);
  void SetSampler(uint32_t index, const Sampler* sampler);

  RangeKind kind() const { return kind_; }
  uint32_t count() const { return count_; }
  D3D12_GPU_DESCRIPTOR_HANDLE gpu_start() const { return heap_->Gpu(first_); }
  ID3D12DescriptorHeap* heap() const { return heap_->native(); }
  // What the host last wrote at index (null when nothing): the resource of a
  // texture view, or the sampler.
  const void* WrittenAt(uint32_t index) const;

 private:
  ID3D12Device* device_;
  std::shared_ptr<DescriptorHeap> heap_;
  RangeKind kind_;
  uint32_t first_;
  uint32_t count_;
  std::vector<const void*> written_;
};

}  // namespace gfx
