/*
 * Turns a guest texture's layout into D3D12 objects and records the commands that fill them.
 * CreateHostTexture makes a texture with its view, and UploadTexture or ClearTextureToZero then
 * gives it content through the upload buffer of the renderer's current slot. Both put the texture
 * in the copy-destination state before their copies and in the shader-resource state after them,
 * so draws recorded later on the same list can sample it.
 */
#include "gpu/textures/texture_device.h"

#include <x86intrin.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "gpu/renderer/renderer_state.h"
#include "gpu/renderer/video_device.h"
#include "gpu/shaders/texture_upload.h"
#include "gpu/targets/flush_commands.h"

// Selectors 0-5 already have D3D12's numbering (four components, then forced 0 and forced 1), so
// they are packed without translation.
uint32_t ComponentMapping(const ViewSelectors& v) {
  return D3D12_ENCODE_SHADER_4_COMPONENT_MAPPING(v.s[0], v.s[1], v.s[2], v.s[3]);
}

bool CreateHostTexture(const TextureLayout& layout, const ViewSelectors& selectors, HostTexture& out) {
  gfx::Device* device = GetRenderDevice();
  if (!device || !layout.format) return false;
  gfx::TextureDesc desc;
  desc.format = static_cast<DXGI_FORMAT>(layout.format->host_format);
  desc.width = std::max(layout.host_width, 1u);
  // Sizes of zero are raised to 1, since D3D12 refuses an empty texture.
  desc.height = layout.dimension == kTexture1D ? 1 : std::max(layout.host_height, 1u);
  desc.layout = D3D12_RESOURCE_STATE_COPY_DEST;
  gfx::TextureViewDesc view;
  view.mapping = ComponentMapping(selectors);
  if (layout.dimension == kTexture3D || layout.stacked) {
    // The layers of a stacked texture become depth slices of a volume.
    desc.kind = gfx::TextureKind::Texture3D;
    desc.depth_or_layers = std::max(layout.depth, 1u);
    desc.levels = 1;
    view.kind = gfx::ViewKind::Texture3D;
  } else if (layout.dimension == kTextureCube) {
    desc.depth_or_layers = 6;
    desc.levels = std::max(layout.host_levels, 1u);
    desc.usage = gfx::kTextureCube;
    view.kind = gfx::ViewKind::Cube;
  } else {
    desc.levels = std::max(layout.host_levels, 1u);
    view.kind = gfx::ViewKind::Texture2D;
  }
  out.texture = device->CreateTexture(desc);
  if (!out.texture) return false;
  out.view = out.texture->CreateTextureView(view);
  if (!out.view) {
    // The texture goes too, so a failed call does not leave one behind without a view.
    out.texture.reset();
    return false;
  }
  return true;
}

bool UploadTexture(const PhysicalMemory& memory, const TextureLayout& layout, gfx::Texture& texture,
                   uint64_t* ticks) {
  const uint64_t start = __rdtsc();
  RendererState& r = Renderer();
  gfx::CommandList* list = FrameCommandList();
  const gfx::Buffer* upload = r.slots[r.current_slot].upload.get();
  if (!list || !upload) {
    *ticks += __rdtsc() - start;
    return false;
  }
  list->Barriers(gfx::Stage::Copy, {}, {{&texture, D3D12_RESOURCE_STATE_COPY_DEST}});
  // Kept between calls to reuse its memory, which holds only while a single thread uploads.
  static std::vector<TextureUploadCopy> copies;
  copies.clear();
  const bool ok = PrepareTextureUpload(memory, layout, r.upload, copies);
  const uint32_t levels = texture.desc().levels;
  // Copies listed before a failed preparation are still recorded, even though the result is then
  // false.
  for (const TextureUploadCopy& c : copies) {
    gfx::Footprint f;
    f.offset = c.offset;
    f.format = static_cast<DXGI_FORMAT>(c.format);
    f.width = c.width;
    f.height = c.height;
    f.depth = c.depth;
    f.row_pitch = c.row_pitch;
    // D3D12 numbers subresources level first, then slice: level 1 of slice 2 in a texture of 7
    // levels is 1 + 2 * 7 = 15.
    list->CopyTextureRegion(gfx::CopyLocation::Of(&texture, c.level + c.slice * levels), 0, 0, 0,
                            gfx::CopyLocation::Of(upload, f));
  }
  list->Barriers(gfx::Stage::Graphics, {}, {{&texture, kTextureShaderResource}});
  *ticks += __rdtsc() - start;
  return ok;
}

bool ClearTextureToZero(gfx::Texture& texture) {
  RendererState& r = Renderer();
  gfx::Device* device = GetRenderDevice();
  gfx::CommandList* list = FrameCommandList();
  const gfx::Buffer* upload = r.slots[r.current_slot].upload.get();
  if (!device || !list || !upload) return false;
  const gfx::Placement size = device->CopyablePlacement(texture, 0, 0);
  // D3D12 requires texture data in a buffer to start at a multiple of 512 bytes.
  const UploadAllocation at = AllocUpload(r.upload, size.total_bytes, 512);
  if (!at.address) return false;
  std::memset(at.address, 0, size.total_bytes);
  gfx::Footprint f = size.footprint;
  f.offset = at.offset;
  list->Barriers(gfx::Stage::Copy, {}, {{&texture, D3D12_RESOURCE_STATE_COPY_DEST}});
  list->CopyTextureRegion(gfx::CopyLocation::Of(&texture, 0), 0, 0, 0, gfx::CopyLocation::Of(upload, f));
  list->Barriers(gfx::Stage::Graphics, {}, {{&texture, kTextureShaderResource}});
  return true;
}
