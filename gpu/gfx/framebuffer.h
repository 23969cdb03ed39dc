// A framebuffer: render-target views of its colour textures and the
// depth-stencil view of its depth texture, in descriptor heaps of its own.
#pragma once
#include "gpu/gfx/gfx_types.h"

namespace gfx {

class Texture;

class Framebuffer {
 public:
  Framebuffer(std::vector<Texture*> colour, Texture* depth, ComRef<ID3D12DescriptorHeap> rtv,
              ComRef<ID3D12DescriptorHeap> dsv, uint32_t rtv_increment)
      : colour_(std::move(colour)), depth_(depth), rtv_(std::move(rtv)), dsv_(std::move(dsv)),
        rtv_increment_(rtv_increment) {}
  uint32_t colour_count() const { return static_cast<uint32_t>(colour_.size()); }
  Texture* colour(uint32_t i) const { return colour_[i]; }
  Texture* depth() const { return depth_; }
  D3D12_CPU_DESCRIPTOR_HANDLE ColourView(uint32_t i) const;
  bool has_depth() const { return dsv_ != nullptr; }
  D3D12_CPU_DESCRIPTOR_HANDLE DepthView() const;

 private:
  std::vector<Texture*> colour_;
  Texture* depth_;
  ComRef<ID3D12DescriptorHeap> rtv_;
  ComRef<ID3D12DescriptorHeap> dsv_;
  uint32_t rtv_increment_;
};

}  // namespace gfx
