/*
 * Hands out index ranges of a shader-visible heap and writes texture views and samplers into them.
 * A set owns the range first_ to first_ + count_ - 1, turns its own indices into heap indices by
 * adding first_, and returns the range when destroyed. Reserve and Release keep the free list
 * sorted and merged.
 */
#include "gpu/gfx/descriptor_set.h"

#include "gpu/gfx/resources.h"

namespace gfx {

uint32_t DescriptorHeap::Reserve(uint32_t count) {
  for (size_t i = 0; i < free_.size(); ++i) {
    Range& r = free_[i];
    if (r.count < count) continue;
    const uint32_t first = r.first;
    // Taken from the front of the range: reserving 10 from {0, 100} returns 0 and leaves {10, 90}.
    r.first += count;
    r.count -= count;
    if (r.count == 0) free_.erase(free_.begin() + static_cast<ptrdiff_t>(i));
    return first;
  }
  return UINT32_MAX;
}

void DescriptorHeap::Release(uint32_t first, uint32_t count) {
  size_t i = 0;
  while (i < free_.size() && free_[i].first < first) ++i;
  free_.insert(free_.begin() + static_cast<ptrdiff_t>(i), Range{first, count});
  // Joins the range with its neighbours.
  if (i + 1 < free_.size() && free_[i].first + free_[i].count == free_[i + 1].first) {
    free_[i].count += free_[i + 1].count;
    free_.erase(free_.begin() + static_cast<ptrdiff_t>(i + 1));
  }
  // Joining the next range first leaves i valid here. With {0, 4} and {10, 6} free, releasing {4,
  // 6} first makes {4, 12}, and this step then makes {0, 16}.
  if (i > 0 && free_[i - 1].first + free_[i - 1].count == free_[i].first) {
    free_[i - 1].count += free_[i].count;
    free_.erase(free_.begin() + static_cast<ptrdiff_t>(i));
  }
}

D3D12_CPU_DESCRIPTOR_HANDLE DescriptorHeap::Cpu(uint32_t index) const {
  D3D12_CPU_DESCRIPTOR_HANDLE h = heap_->GetCPUDescriptorHandleForHeapStart();
  h.ptr += static_cast<SIZE_T>(index) * increment_;
  return h;
}

D3D12_GPU_DESCRIPTOR_HANDLE DescriptorHeap::Gpu(uint32_t index) const {
  D3D12_GPU_DESCRIPTOR_HANDLE h = heap_->GetGPUDescriptorHandleForHeapStart();
  h.ptr += static_cast<UINT64>(index) * increment_;
  return h;
}

DescriptorSet::DescriptorSet(ID3D12Device* device, std::shared_ptr<DescriptorHeap> heap,
                             RangeKind kind, uint32_t first, uint32_t count)
    : device_(device), heap_(std::move(heap)), kind_(kind), first_(first), count_(count),
      written_(count, nullptr) {}

// The range can be reserved again at once, so a set must outlive the GPU work that reads its
// descriptors.
DescriptorSet::~DescriptorSet() { heap_->Release(first_, count_); }

namespace {
// A texture's whole view when the caller names none: 3D, cube, layered or plain 2D.
TextureViewDesc DefaultViewOf(const TextureDesc& desc) {
  TextureViewDesc v;
  if (desc.kind == TextureKind::Texture3D) {
    v.kind = ViewKind::Texture3D;
  } else if (desc.usage & kTextureCube) {
    v.kind = ViewKind::Cube;
  } else if (desc.depth_or_layers > 1) {
    v.kind = ViewKind::Texture2DArray;
  }
  return v;
}
}  // namespace

void DescriptorSet::SetTexture(uint32_t index, const Texture* texture, D3D12_RESOURCE_STATES,
                               const TextureView* view) {
  if (kind_ != RangeKind::Texture || index >= count_ || texture == nullptr) return;
  D3D12_SHADER_RESOURCE_VIEW_DESC desc;
  if (view != nullptr) {
    desc = view->desc();
  } else if (!MakeShaderResourceView(texture->desc(), DefaultViewOf(texture->desc()), &desc)) {
    return;
  }
  device_->CreateShaderResourceView(texture->native(), &desc, heap_->Cpu(first_ + index));
  // Kept only for WrittenAt to compare or report; it holds no reference on the resource.
  written_[index] = texture->native();
}

void DescriptorSet::SetSampler(uint32_t index, const Sampler* sampler) {
  if (kind_ != RangeKind::Sampler || index >= count_ || sampler == nullptr) return;
  device_->CreateSampler(&sampler->desc(), heap_->Cpu(first_ + index));
  written_[index] = sampler;
}

const void* DescriptorSet::WrittenAt(uint32_t index) const {
  return index < count_ ? written_[index] : nullptr;
}

}  // namespace gfx
