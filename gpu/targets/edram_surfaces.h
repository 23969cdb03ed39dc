// The host surfaces standing for regions of EDRAM: a render-target or
// depth-stencil texture per surface key, made on first use and grown when
// more rows are needed; binding them through a cache of framebuffers; the
// EDRAM clears that reach every overlapping surface; and the strip merger
// whose merged scenes bind taller surfaces. "gpu" thread only.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>

#include "gpu/edram/clear_values.h"
#include "gpu/edram/strip_merge.h"
#include "gpu/gfx/device.h"
#include "gpu/host_format.h"

struct EdramSurface {
  std::unique_ptr<gfx::Texture> texture;  // none until first created
  HostFormat host_format = HostFormat::Unknown;
  uint64_t key = 0;
  uint32_t width = 0;   // pitch in pixels
  uint32_t height = 0;  // rows allocated; only grows
  uint32_t base_tile = 0;
  uint32_t msaa_mode = 0;
  bool depth = false;
  bool wide = false;
  uint32_t edram_format = 0;  // folded colour format; 0 for depth
  uint64_t draw_stamp = 0;
  uint32_t descriptor_slot = 0;  // heap 0; 0 = none
  ClearColour clear_colour{0, 0, 0, 0};
  float clear_depth = 1.0f;
  uint32_t clear_stencil = 0;
  bool fresh = false;
};

struct EdramState {
  // Records never move and are never erased.
  std::unordered_map<uint64_t, std::unique_ptr<EdramSurface>> surfaces;
  std::map<std::pair<const gfx::Texture*, const gfx::Texture*>, std::unique_ptr<gfx::Framebuffer>>
      framebuffers;
  const gfx::Framebuffer* current_framebuffer = nullptr;
  StripMerger strips;
};

EdramState& Edram();
// Tests: forgets every surface and framebuffer (the GPU must be idle).
void ResetEdramForTests();

// The surface of a colour-info or depth-info register value with at least
// `rows` pixel rows; null when the surface pitch is 0 or the texture can't be made.
EdramSurface* GetEdramSurface(uint32_t info, bool depth, uint32_t rows);
// The heap-0 slot of the surface's default view (for a depth surface its
// depth plane), written again under a new slot when the surface's texture
// was made anew; 0 when the heap is full.
uint32_t SurfaceDescriptorSlot(EdramSurface& surface);
// The surface of a merged scene (scene height rows), bound with its first-bind clear.
EdramSurface* BindEdramSurface(uint32_t info, bool depth);
// Either may be null.
void BindRenderTargets(EdramSurface* colour, EdramSurface* depth);

struct EdramClear {
  uint32_t base_tile = 0, pitch = 0, msaa_mode = 0;
  bool wide = false;
  uint32_t top_row = 0, bottom_row = 0;
  bool depth = false;
  uint32_t edram_format = 0;
  ClearColour colour{0, 0, 0, 0};
  std::optional<uint32_t> packed;
  float depth_value = 1.0f;
  uint32_t stencil_value = 0;
  bool clear_depth = false, clear_stencil = false;
};
// Clears the cleared tiles in every surface of the same kind that overlaps them.
void ClearEdram(const EdramClear& clear);

// The scissor, window-offset and surface registers as the strip merger reads them.
ScissorRegisters ReadScissorRegisters();

// The strip decision of one draw (identity: hash of its shader pair and packet).
StripDecision MergeStrip(uint64_t identity);
void StopStripMerging(const char* reason);
