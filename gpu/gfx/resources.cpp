/*
 * Implements host access to buffers and translates view and sampler descriptions into their
 * Direct3D 12 form. Views are checked against the texture's description first, so a level or layer
 * out of range, or a kind that doesn't fit, is refused before any native view is described.
 * Neither views nor samplers touch the device here: the results are plain descriptions, to be
 * written into descriptors later.
 */
#include "gpu/gfx/resources.h"

namespace gfx {

void* Buffer::MapBuffer() {
  // The CPU can't map a default heap, so this answers without asking Direct3D 12.
  if (heap_ == HeapKind::Default) return nullptr;
  void* address = nullptr;
  // Upload buffers are only written by the host: nothing of them is read back.
  const D3D12_RANGE none{0, 0};
  // The range says what the CPU may read: an empty one for upload buffers, null (the whole buffer)
  // for readback.
  if (FAILED(resource_->Map(0, heap_ == HeapKind::Upload ? &none : nullptr, &address))) return nullptr;
  return address;
}

void Buffer::UnmapBuffer() {
  if (heap_ == HeapKind::Default) return;
  const D3D12_RANGE none{0, 0};
  // Here the range means what the CPU wrote, so the cases swap: nothing for readback, possibly
  // everything for upload.
  resource_->Unmap(0, heap_ == HeapKind::Readback ? &none : nullptr);
}

D3D12_GPU_VIRTUAL_ADDRESS Buffer::gpu_address() const { return resource_->GetGPUVirtualAddress(); }

// The depth slices of a 3D texture share one subresource per level. Six layers with 4 levels give
// 24, while a 3D texture of depth 32 with 4 levels gives 4.
uint32_t Texture::SubresourceCount() const {
  const uint32_t layers = desc_.kind == TextureKind::Texture3D ? 1 : desc_.depth_or_layers;
  return layers * desc_.levels;
}

namespace {
// Limits a range to what the texture has; 0 means it starts past the end. With a total of 5 and
// first 2, a count of 10 becomes 3. Comparing with total - first avoids the overflow that first +
// count could have.
uint32_t Clip(uint32_t first, uint32_t count, uint32_t total) {
  if (first >= total) return 0;
  return count == UINT32_MAX || count > total - first ? total - first : count;
}

// The readable format of a depth texture's depth plane.
DXGI_FORMAT ShaderFormatOf(DXGI_FORMAT format) {
  // Shader resource views can't use depth-stencil or typeless formats here, so each family maps to
  // the format that reads its depth bits and ignores any stencil. Other formats pass through.
  switch (format) {
    case DXGI_FORMAT_D32_FLOAT_S8X24_UINT:
    case DXGI_FORMAT_R32G8X24_TYPELESS: return DXGI_FORMAT_R32_FLOAT_X8X24_TYPELESS;
    case DXGI_FORMAT_D32_FLOAT:
    case DXGI_FORMAT_R32_TYPELESS: return DXGI_FORMAT_R32_FLOAT;
    case DXGI_FORMAT_D24_UNORM_S8_UINT:
    case DXGI_FORMAT_R24G8_TYPELESS: return DXGI_FORMAT_R24_UNORM_X8_TYPELESS;
    case DXGI_FORMAT_D16_UNORM:
    case DXGI_FORMAT_R16_TYPELESS: return DXGI_FORMAT_R16_UNORM;
    default: return format;
  }
}
}  // namespace

// Builds the view in a local and writes *out on success alone, so a refused view leaves the
// caller's structure untouched.
bool MakeShaderResourceView(const TextureDesc& texture, const TextureViewDesc& desc,
                            D3D12_SHADER_RESOURCE_VIEW_DESC* out) {
  D3D12_SHADER_RESOURCE_VIEW_DESC v{};
  v.Format = desc.format != DXGI_FORMAT_UNKNOWN ? desc.format : ShaderFormatOf(texture.format);
  v.Shader4ComponentMapping = desc.mapping;
  // For a 10-level texture, first_level 8 with the default count gives 2 levels; first_level 10
  // gives 0 and is refused.
  const uint32_t levels = Clip(desc.first_level, desc.levels, texture.levels);
  if (levels == 0) return false;
  const bool is3d = texture.kind == TextureKind::Texture3D;
  switch (desc.kind) {
    case ViewKind::Texture2D:
      if (is3d) return false;
      v.ViewDimension = D3D12_SRV_DIMENSION_TEXTURE2D;
      v.Texture2D.MostDetailedMip = desc.first_level;
      v.Texture2D.MipLevels = levels;
      // A plain 2D view has no field for a layer, so a later layer becomes an array view of one
      // slice. Texture2D and Texture2DArray share a union, which is why the levels are written
      // again.
      if (desc.first_layer != 0) {  // one layer of an array
        if (desc.first_layer >= texture.depth_or_layers) return false;
        v.ViewDimension = D3D12_SRV_DIMENSION_TEXTURE2DARRAY;
        v.Texture2DArray.MostDetailedMip = desc.first_level;
        v.Texture2DArray.MipLevels = levels;
        v.Texture2DArray.FirstArraySlice = desc.first_layer;
        v.Texture2DArray.ArraySize = 1;
      }
      break;
    case ViewKind::Texture2DArray: {
      if (is3d) return false;
      const uint32_t layers = Clip(desc.first_layer, desc.layers, texture.depth_or_layers);
      if (layers == 0) return false;
      v.ViewDimension = D3D12_SRV_DIMENSION_TEXTURE2DARRAY;
      v.Texture2DArray.MostDetailedMip = desc.first_level;
      v.Texture2DArray.MipLevels = levels;
      v.Texture2DArray.FirstArraySlice = desc.first_layer;
      v.Texture2DArray.ArraySize = layers;
      break;
    }
    case ViewKind::Texture3D:
      if (!is3d) return false;
      v.ViewDimension = D3D12_SRV_DIMENSION_TEXTURE3D;
      v.Texture3D.MostDetailedMip = desc.first_level;
      v.Texture3D.MipLevels = levels;
      break;
    case ViewKind::Cube:
      // A cube view takes six faces starting at layer 0; first_layer and layers are not consulted.
      if (is3d || texture.depth_or_layers < 6) return false;
      v.ViewDimension = D3D12_SRV_DIMENSION_TEXTURECUBE;
      v.TextureCube.MostDetailedMip = desc.first_level;
      v.TextureCube.MipLevels = levels;
      break;
  }
  *out = v;
  return true;
}

// Null comes from the checks above. The view takes its own reference to the resource, so it can
// outlive this Texture.
std::unique_ptr<TextureView> Texture::CreateTextureView(const TextureViewDesc& desc) const {
  D3D12_SHADER_RESOURCE_VIEW_DESC v;
  if (!MakeShaderResourceView(desc_, desc, &v)) return nullptr;
  return std::make_unique<TextureView>(*this, v);
}

D3D12_SAMPLER_DESC ToNativeSampler(const SamplerDesc& desc) {
  // Indexed by Address, so the entries must stay in the enumerators' order. kBorder depends on
  // BorderColor in the same way.
  static constexpr D3D12_TEXTURE_ADDRESS_MODE kAddress[] = {
      D3D12_TEXTURE_ADDRESS_MODE_WRAP, D3D12_TEXTURE_ADDRESS_MODE_MIRROR,
      D3D12_TEXTURE_ADDRESS_MODE_CLAMP, D3D12_TEXTURE_ADDRESS_MODE_BORDER,
      D3D12_TEXTURE_ADDRESS_MODE_MIRROR_ONCE};
  static constexpr float kBorder[][4] = {{0, 0, 0, 0}, {0, 0, 0, 1}, {1, 1, 1, 1}};
  D3D12_SAMPLER_DESC s{};
  const bool anisotropic = desc.max_anisotropy > 1;
  // Anisotropic filtering overrides the separate min, mag and mip choices.
  if (anisotropic) {
    s.Filter = desc.comparison ? D3D12_FILTER_COMPARISON_ANISOTROPIC : D3D12_FILTER_ANISOTROPIC;
  } else {
    // Direct3D 12's filter bits: mip in bit 0, magnification in bit 2,
    // minification in bit 4, comparison in bit 7.
    const uint32_t bits = (desc.mip == Filter::Linear ? 0x1u : 0u) |
                          (desc.mag == Filter::Linear ? 0x4u : 0u) |
                          (desc.min == Filter::Linear ? 0x10u : 0u) | (desc.comparison ? 0x80u : 0u);
    // All three linear gives 0x1 + 0x4 + 0x10 = 0x15, which is D3D12_FILTER_MIN_MAG_MIP_LINEAR;
    // comparison makes it 0x95.
    s.Filter = static_cast<D3D12_FILTER>(bits);
  }
  s.AddressU = kAddress[static_cast<int>(desc.u)];
  s.AddressV = kAddress[static_cast<int>(desc.v)];
  s.AddressW = kAddress[static_cast<int>(desc.w)];
  s.MipLODBias = desc.lod_bias;
  // Direct3D 12 allows at most 16, so a request for 32 becomes 16.
  s.MaxAnisotropy = anisotropic ? (desc.max_anisotropy > 16 ? 16 : desc.max_anisotropy) : 1;
  s.ComparisonFunc = desc.comparison ? desc.compare : D3D12_COMPARISON_FUNC_NEVER;
  for (int i = 0; i < 4; ++i) s.BorderColor[i] = kBorder[static_cast<int>(desc.border)][i];
  s.MinLOD = desc.min_lod;
  s.MaxLOD = desc.max_lod;
  return s;
}

}  // namespace gfx
