/*
 * Keeps host textures for EDRAM surfaces, and binds and clears them on the frame's command list.
 * GetEdramSurface finds or grows the record for a key, BindRenderTargets puts textures on the list
 * through a cache of framebuffers, and BindEdramSurface and ClearEdram build on these. The clear
 * values that ClearEdram remembers are the ones BindEdramSurface fills rows with later.
 * current_framebuffer must match what the list really has bound, because an equal pointer skips
 * the bind.
 */
#include "gpu/targets/edram_surfaces.h"
#include "gpu/targets/flush_commands.h"

#include <algorithm>

#include "gpu/command/gpu_register_file.h"
#include "gpu/edram/edram_clear.h"
#include "gpu/edram/edram_registers.h"
#include "gpu/edram/edram_surface_key.h"
#include "gpu/renderer/frame_slots.h"
#include "gpu/renderer/renderer_state.h"
#include "gpu/renderer/texture_slots.h"
#include "gpu/renderer/video_device.h"
#include "runtime/log/log.h"

namespace {

EdramState* g_state = nullptr;

// The framebuffers name the old textures: all go to the frame's deferred list.
void DropFramebuffers(EdramState& e) {
  for (auto& entry : e.framebuffers) DeferFramebufferRelease(entry.second);
  e.framebuffers.clear();
  // The old pointer could equal the address of a framebuffer made later, and BindRenderTargets
  // would then skip a bind it needs.
  e.current_framebuffer = nullptr;
}

bool InScene(const EdramState& e, uint64_t key) {
  if (!e.strips.active()) return false;
  const auto& keys = e.strips.scene_surfaces();
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

gfx::Rect RowsRect(const EdramSurface& s, uint32_t top, uint32_t bottom) {
  return gfx::Rect{0, static_cast<int32_t>(top), static_cast<int32_t>(s.width), static_cast<int32_t>(bottom)};
}

}  // namespace

// Made on first use and never destroyed (the host programs end through
// EndProcess while the "gpu" thread may still use it).
EdramState& Edram() {
  if (!g_state) g_state = new EdramState();
  return *g_state;
}

void ResetEdramForTests() {
  delete g_state;
  g_state = nullptr;
}

EdramSurface* GetEdramSurface(uint32_t info, bool depth, uint32_t rows) {
  EdramSurfaceRequest req;
  if (!DescribeEdramSurface(GpuRegisterFile::Read(RB_SURFACE_INFO), info, depth, rows, req)) return nullptr;
  EdramState& e = Edram();
  std::unique_ptr<EdramSurface>& record = e.surfaces[req.key];
  if (!record) {
    record = std::make_unique<EdramSurface>();
    record->key = req.key;
  }
  EdramSurface& s = *record;
  // A surface grows but never shrinks: one of 720 rows serves a request for 256, while a request
  // for 1024 builds a new texture of that height in the same record.
  if (s.texture && s.height >= req.rows_wanted) return &s;
  gfx::Device* device = GetRenderDevice();
  if (!device) return nullptr;
  s.host_format = req.host_format;
  s.width = req.pitch;
  s.height = std::max(s.height, req.rows_wanted);
  s.base_tile = req.base_tile;
  s.msaa_mode = req.msaa_mode;
  s.depth = req.depth;
  s.edram_format = req.edram_format;
  FreeDescriptorSlot(0, s.descriptor_slot);
  s.wide = req.wide;
  // Commands already recorded may still use the old texture, so its release is deferred. Its
  // contents are not carried over, which is why `fresh` is set: the next clear in BindEdramSurface
  // then starts at row 0.
  DeferTextureRelease(s.texture);
  s.fresh = true;
  gfx::TextureDesc desc;
  desc.width = s.width;
  desc.height = s.height;
  desc.format = static_cast<DXGI_FORMAT>(s.host_format);
  desc.usage = depth ? gfx::kTextureDepthTarget : gfx::kTextureRenderTarget;
  desc.layout = depth ? D3D12_RESOURCE_STATE_DEPTH_WRITE : D3D12_RESOURCE_STATE_RENDER_TARGET;
  s.texture = device->CreateTexture(desc);
  if (s.texture) {
    Log("host render: EDRAM %s surface at tile %u, format %u, %ux%u", depth ? "depth" : "colour", s.base_tile,
        req.key_format, s.width, s.height);
  }
  DropFramebuffers(e);
  return s.texture ? &s : nullptr;
}

void BindRenderTargets(EdramSurface* colour, EdramSurface* depth) {
  gfx::CommandList* list = FrameCommandList();
  gfx::Device* device = GetRenderDevice();
  if (!list || !device) return;
  gfx::Texture* c = colour ? colour->texture.get() : nullptr;
  gfx::Texture* d = depth ? depth->texture.get() : nullptr;
  gfx::TextureBarrier barriers[2];
  size_t count = 0;
  if (c) barriers[count++] = {c, D3D12_RESOURCE_STATE_RENDER_TARGET};
  if (d) barriers[count++] = {d, D3D12_RESOURCE_STATE_DEPTH_WRITE};
  // The barriers are issued even when the framebuffer is already current, since a resolve may have
  // left a texture in a shader-read or copy state.
  list->Barriers(gfx::Stage::Graphics, nullptr, 0, barriers, count);
  EdramState& e = Edram();
  std::unique_ptr<gfx::Framebuffer>& fb = e.framebuffers[{c, d}];
  if (!fb) {
    std::vector<gfx::Texture*> colours;
    if (c) colours.push_back(c);
    fb = device->CreateFramebuffer(std::move(colours), d);
    if (!fb) {
      // Indexing the map has already added an entry, so a failed creation removes it again. `fb`
      // refers into that entry and must not be used afterwards.
      e.framebuffers.erase({c, d});
      return;
    }
  }
  if (fb.get() != e.current_framebuffer) {
    list->SetFramebuffer(fb.get());
    e.current_framebuffer = fb.get();
  }
}

EdramSurface* BindEdramSurface(uint32_t info, bool depth) {
  EdramState& e = Edram();
  EdramSurface* s = GetEdramSurface(info, depth, e.strips.scene_height());
  if (!s) return nullptr;
  // When this is false the surface is returned neither bound nor cleared, so a non-null result
  // does not prove a bind.
  if (!e.strips.AddSceneSurface(s->key)) return s;
  // A fresh texture is cleared whole; otherwise the rows above the strip height are kept. With a
  // strip height of 256 and 720 rows, rows 256 to 719 are cleared.
  const uint32_t top = s->fresh ? 0 : e.strips.strip_height();
  s->fresh = false;
  BindRenderTargets(depth ? nullptr : s, depth ? s : nullptr);
  gfx::CommandList* list = FrameCommandList();
  if (!list || top >= s->height) return s;
  const gfx::Rect rect = RowsRect(*s, top, s->height);
  if (depth) {
    list->ClearDepth(true, s->clear_depth, true, static_cast<uint8_t>(s->clear_stencil), &rect, 1);
  } else {
    list->ClearColor(0, s->clear_colour.data(), &rect, 1);
  }
  return s;
}

// A clear names a range of tiles, not a surface, so it is tried on each surface of the same kind,
// depth or colour, whatever is bound at the time. It also changes the binding: the last surface
// cleared stays bound.
void ClearEdram(const EdramClear& c) {
  EdramState& e = Edram();
  const EdramTileRange tiles =
      EdramClearTiles(c.base_tile, c.pitch, c.msaa_mode, c.wide, c.top_row, c.bottom_row);
  for (auto& entry : e.surfaces) {
    EdramSurface& s = *entry.second;
    if (!s.texture || s.depth != c.depth) continue;
    const EdramSurfaceGeometry geometry{s.base_tile, s.width, s.height, s.msaa_mode, s.wide};
    EdramRowRange rows;
    const uint32_t min_top = InScene(e, s.key) ? e.strips.strip_height() : 0;
    if (!EdramClearRows(tiles, geometry, min_top, rows)) continue;
    gfx::CommandList* list = FrameCommandList();
    if (!list) return;
    const gfx::Rect rect = RowsRect(s, rows.top, rows.bottom);
    if (s.depth) {
      BindRenderTargets(nullptr, &s);
      list->ClearDepth(c.clear_depth, c.depth_value, c.clear_stencil, static_cast<uint8_t>(c.stencil_value),
                       &rect, 1);
      // Only a clear that starts at row 0 replaces the remembered values; one that starts lower
      // leaves them as they were. Depth and stencil are remembered separately.
      if (rows.top == 0) {
        if (c.clear_depth) s.clear_depth = c.depth_value;
        if (c.clear_stencil) s.clear_stencil = c.stencil_value;
      }
    } else {
      BindRenderTargets(&s, nullptr);
      // The colour is worked out for each surface, since its format may differ from the one the
      // clear was given in. The result is remembered and needs no conversion later.
      const ClearColour colour = EdramClearColourFor(c.colour, c.packed, c.edram_format, s.edram_format, s.wide);
      list->ClearColor(0, colour.data(), &rect, 1);
      if (rows.top == 0) s.clear_colour = colour;
    }
  }
}

ScissorRegisters ReadScissorRegisters() {
  ScissorRegisters r;
  r.surface_info = GpuRegisterFile::Read(RB_SURFACE_INFO);
  r.depth_info = GpuRegisterFile::Read(RB_DEPTH_INFO);
  r.window_offset = GpuRegisterFile::Read(PA_SC_WINDOW_OFFSET);
  r.scissor_tl = GpuRegisterFile::Read(PA_SC_WINDOW_SCISSOR_TL);
  r.scissor_br = GpuRegisterFile::Read(PA_SC_WINDOW_SCISSOR_BR);
  r.sc_mode_cntl = GpuRegisterFile::Read(PA_SU_SC_MODE_CNTL);
  return r;
}

StripDecision MergeStrip(uint64_t identity) {
  return Edram().strips.MergeStrip(ReadScissorRegisters(), identity, Renderer().frame_number);
}

void StopStripMerging(const char* reason) { Edram().strips.StopStripMerging(reason, Renderer().frame_number); }

// Returns 0 on failure. A slot is reused while its heap entry still names the present texture;
// once the texture is replaced, the native pointers differ and another slot is taken. The view is
// written for the shader-read state, but the barrier into that state is left to the caller.
uint32_t SurfaceDescriptorSlot(EdramSurface& s) {
  constexpr D3D12_RESOURCE_STATES kShaderResource = static_cast<D3D12_RESOURCE_STATES>(
      int{D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE} | int{D3D12_RESOURCE_STATE_NON_PIXEL_SHADER_RESOURCE});
  gfx::DescriptorSet* set = TextureSetOfHeap(0);
  if (!set || !s.texture) return 0;
  if (s.descriptor_slot != 0 && set->WrittenAt(s.descriptor_slot) == s.texture->native()) return s.descriptor_slot;
  if (s.descriptor_slot != 0) FreeDescriptorSlot(0, s.descriptor_slot);
  s.descriptor_slot = AllocDescriptorSlot(0);
  if (s.descriptor_slot == 0) return 0;
  set->SetTexture(s.descriptor_slot, s.texture.get(), kShaderResource);
  return s.descriptor_slot;
}
