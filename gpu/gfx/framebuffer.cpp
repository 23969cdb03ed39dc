/*
 * Makes the render-target and depth-stencil views of a set of textures and answers their CPU
 * handles. CreateFramebuffer checks the textures first, then makes a heap for each kind of view it
 * needs, and constructs the Framebuffer before any view is written, because it asks that object
 * for the handle of each slot. A framebuffer without colours has no RTV heap, and one without
 * depth has no DSV heap, so the matching handle method must not be called on it.
 */
#include "gpu/gfx/framebuffer.h"

#include "gpu/gfx/device.h"

namespace gfx {

// i is not checked and must be below colour_count(). Slots lie rtv_increment_ bytes apart, so with
// an increment of 32, slot 2 is 64 bytes past the start.
D3D12_CPU_DESCRIPTOR_HANDLE Framebuffer::ColourView(uint32_t i) const {
  D3D12_CPU_DESCRIPTOR_HANDLE h = rtv_->GetCPUDescriptorHandleForHeapStart();
  h.ptr += static_cast<SIZE_T>(i) * rtv_increment_;
  return h;
}

D3D12_CPU_DESCRIPTOR_HANDLE Framebuffer::DepthView() const {
  return dsv_->GetCPUDescriptorHandleForHeapStart();
}

namespace {
ComRef<ID3D12DescriptorHeap> MakeViewHeap(ID3D12Device* device, D3D12_DESCRIPTOR_HEAP_TYPE type,
                                          uint32_t count) {
  // Flags stay zero, so the heap is not shader-visible, as Direct3D 12 requires of RTV and DSV
  // heaps.
  D3D12_DESCRIPTOR_HEAP_DESC desc{};
  desc.Type = type;
  desc.NumDescriptors = count;
  ComRef<ID3D12DescriptorHeap> heap;
  if (FAILED(device->CreateDescriptorHeap(&desc, __uuidof(ID3D12DescriptorHeap), &heap))) return nullptr;
  return heap;
}

// The depth-stencil format of a depth texture created typeless.
DXGI_FORMAT DepthViewFormat(DXGI_FORMAT format) {
  switch (format) {
    case DXGI_FORMAT_R32G8X24_TYPELESS: return DXGI_FORMAT_D32_FLOAT_S8X24_UINT;
    case DXGI_FORMAT_R32_TYPELESS: return DXGI_FORMAT_D32_FLOAT;
    case DXGI_FORMAT_R24G8_TYPELESS: return DXGI_FORMAT_D24_UNORM_S8_UINT;
    case DXGI_FORMAT_R16_TYPELESS: return DXGI_FORMAT_D16_UNORM;
    default: return format;
  }
}
}  // namespace

std::unique_ptr<Framebuffer> Device::CreateFramebuffer(std::vector<Texture*> colour, Texture* depth) {
  if (colour.size() > D3D12_SIMULTANEOUS_RENDER_TARGET_COUNT) return nullptr;
  for (Texture* t : colour) {
    if (t == nullptr || !(t->desc().usage & kTextureRenderTarget)) return nullptr;
  }
  if (depth && !(depth->desc().usage & kTextureDepthTarget)) return nullptr;
  ComRef<ID3D12DescriptorHeap> rtv, dsv;
  if (!colour.empty()) {
    rtv = MakeViewHeap(device_.Get(), D3D12_DESCRIPTOR_HEAP_TYPE_RTV, static_cast<uint32_t>(colour.size()));
    if (!rtv) return nullptr;
  }
  if (depth) {
    dsv = MakeViewHeap(device_.Get(), D3D12_DESCRIPTOR_HEAP_TYPE_DSV, 1);
    if (!dsv) return nullptr;
  }
  const uint32_t increment = device_->GetDescriptorHandleIncrementSize(D3D12_DESCRIPTOR_HEAP_TYPE_RTV);
  auto fb = std::make_unique<Framebuffer>(colour, depth, rtv, dsv, increment);
  for (uint32_t i = 0; i < colour.size(); ++i) {
    // The null description makes the view take its format and dimension from the resource.
    device_->CreateRenderTargetView(colour[i]->native(), nullptr, fb->ColourView(i));
  }
  if (depth) {
    D3D12_DEPTH_STENCIL_VIEW_DESC v{};
    // A depth view cannot have a typeless format, so the typed depth format is named here.
    v.Format = DepthViewFormat(depth->desc().format);
    v.ViewDimension = D3D12_DSV_DIMENSION_TEXTURE2D;
    device_->CreateDepthStencilView(depth->native(), &v, fb->DepthView());
  }
  return fb;
}

}  // namespace gfx
