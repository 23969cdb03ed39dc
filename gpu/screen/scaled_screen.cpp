/*
 * Draws a source texture scaled into a target, with black bars around it and, while the quit
 * prompt is open, a blended overlay on top. The first call builds the shaders, two pipelines and
 * three descriptor slots, and later calls reuse them. Per-draw data goes through the renderer's
 * upload arena and descriptor sets, so calls belong inside a frame whose list is open. A false
 * return comes before any drawing is recorded, which leaves the caller free to copy the frame.
 */
#include "gpu/screen/scaled_screen.h"

#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "gpu/dxbc/screen_shaders.h"
#include "gpu/renderer/renderer_state.h"
#include "gpu/renderer/texture_slots.h"
#include "gpu/renderer/video_device.h"
#include "gpu/screen/screen_layout.h"
#include "runtime/log/log.h"
#include "services/xam/input/quit_prompt.h"

namespace {

constexpr D3D12_RESOURCE_STATES kShaderRead = static_cast<D3D12_RESOURCE_STATES>(
    int{D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE} | int{D3D12_RESOURCE_STATE_NON_PIXEL_SHADER_RESOURCE});
constexpr uint32_t kBlockRootIndex = 2;  // b2 of space 4

struct ScreenState {
  bool made = false;
  bool refuse_for_tests = false;
  std::unique_ptr<gfx::Shader> vertex, pixel;
  std::unique_ptr<gfx::GraphicsPipeline> screen, overlay;
  uint32_t screen_slots[2] = {0, 0};
  uint32_t last_slot = 0;
  uint32_t overlay_slot = 0;
  uint32_t overlay_width = 0, overlay_height = 0;
  std::unique_ptr<gfx::Texture> overlay_texture;
  bool overlay_ready = false;
  // Keyed by the target's address, so entries hold only within one generation of targets.
  std::map<const gfx::Texture*, std::unique_ptr<gfx::Framebuffer>> framebuffers;
  uint32_t generation = 0;
};

ScreenState& State() {
  static auto* state = new ScreenState();  // GPU objects outlive the exit path
  return *state;
}

std::unique_ptr<gfx::GraphicsPipeline> MakePipeline(gfx::Device& device, const ScreenState& s, DXGI_FORMAT format,
                                                    bool blend) {
  gfx::GraphicsPipelineDesc d;
  d.layout = Renderer().layout.get();
  d.vertex = s.vertex.get();
  d.pixel = s.pixel.get();
  d.colour_formats = {format};
  // Blended: colour = source x source alpha + destination x (1 - source
  // alpha); alpha = source + destination x (1 - source alpha).
  d.blend = blend;
  auto pipeline = device.CreateGraphicsPipeline(d);
  // A wrapper without its Direct3D object is dropped here, so callers need only a null check.
  if (pipeline && !PipelineIsValid(pipeline.get())) pipeline.reset();
  return pipeline;
}

void MakeScreen(ScreenState& s, DXGI_FORMAT format) {
  // Set before the attempt, so a failure is remembered and not retried on later frames.
  s.made = true;
  gfx::Device* device = GetRenderDevice();
  if (device && Renderer().layout) {
    const std::vector<uint8_t> vs = dxbc::ScreenVertexShader();
    const std::vector<uint8_t> ps = dxbc::ScreenPixelShader();
    s.vertex = device->CreateShader(vs.data(), vs.size(), "VS", gfx::ShaderFormat::Dxbc);
    s.pixel = device->CreateShader(ps.data(), ps.size(), "PS", gfx::ShaderFormat::Dxbc);
    if (s.vertex && s.pixel) {
      if (!s.refuse_for_tests) s.screen = MakePipeline(*device, s, format, false);
      s.overlay = MakePipeline(*device, s, format, true);
    }
    s.screen_slots[0] = AllocDescriptorSlot(0);
    s.screen_slots[1] = AllocDescriptorSlot(0);
    s.overlay_slot = AllocDescriptorSlot(0);
  }
  // Slot 0 means that the heap is full, or that no device or layout existed. Dropping the opaque
  // pipeline is what turns the whole path off, since DrawScaledScreen tests s.screen.
  if (s.screen_slots[0] == 0 || s.screen_slots[1] == 0 || s.overlay_slot == 0) s.screen.reset();
  Log("host render: scaled screen %s", s.screen ? "ready" : "not available, the frame is copied as it is");
}

// The prompt's picture in a texture of its own, uploaded once.
void MakeOverlayTexture(ScreenState& s, gfx::CommandList& list) {
  RendererState& r = Renderer();
  uint32_t w = 0, h = 0;
  const uint8_t* picture = QuitPromptOverlay(&w, &h);
  // Direct3D 12 wants the buffer rows of a copy at multiples of 256 bytes: a width of 300 needs
  // 1200 bytes and gets a pitch of 1280.
  const uint32_t pitch = (w * 4 + 255) & ~255u;
  const UploadAllocation at = AllocUpload(r.upload, uint64_t{pitch} * h, gfx::kFootprintPlacementAlignment);
  if (!at.address || w == 0 || h == 0) return;  // full: no overlay this frame
  gfx::TextureDesc desc;
  desc.width = w;
  desc.height = h;
  desc.format = DXGI_FORMAT_R8G8B8A8_UNORM;
  s.overlay_texture = GetRenderDevice()->CreateTexture(desc);
  if (!s.overlay_texture) return;
  // Source rows are tightly packed while upload rows are pitch apart, so each row is copied alone.
  for (uint32_t row = 0; row < h; ++row) std::memcpy(at.address + size_t{row} * pitch, picture + size_t{row} * w * 4, w * 4);
  gfx::Footprint footprint;
  footprint.offset = at.offset;
  footprint.format = DXGI_FORMAT_R8G8B8A8_UNORM;
  footprint.width = w;
  footprint.height = h;
  footprint.row_pitch = pitch;
  list.Barriers(gfx::Stage::Copy, {}, {{s.overlay_texture.get(), D3D12_RESOURCE_STATE_COPY_DEST}});
  list.CopyTextureRegion(gfx::CopyLocation::Of(s.overlay_texture.get()), 0, 0, 0,
                         gfx::CopyLocation::Of(r.slots[r.current_slot].upload.get(), footprint));
  list.Barriers(gfx::Stage::Graphics, {}, {{s.overlay_texture.get(), kShaderRead}});
  r.sets[TextureSet2D]->SetTexture(s.overlay_slot, s.overlay_texture.get(), kShaderRead);
  s.overlay_width = w;
  s.overlay_height = h;
  s.overlay_ready = true;
}

// The 256-byte block at b2 for one draw; false when the upload buffer is full.
bool BindBlock(gfx::CommandList& list, const uint32_t info[4], const float map[4]) {
  RendererState& r = Renderer();
  const UploadAllocation at = AllocUpload(r.upload, sizeof(dxbc::ScreenBlock), 256);
  if (!at.address) return false;
  // Zeroed so that bytes outside info and map are defined.
  dxbc::ScreenBlock block{};
  std::memcpy(block.info, info, sizeof block.info);
  std::memcpy(block.map, map, sizeof block.map);
  std::memcpy(at.address, &block, sizeof block);
  list.SetGraphicsRootDescriptor(r.slots[r.current_slot].upload.get(), at.offset, kBlockRootIndex);
  return true;
}

}  // namespace

bool DrawScaledScreen(gfx::CommandList& list, gfx::Texture* source, uint32_t source_width, uint32_t source_height,
                      gfx::Texture& target, uint32_t target_width, uint32_t target_height, DXGI_FORMAT format,
                      uint32_t generation) {
  ScreenState& s = State();
  if (!s.made) MakeScreen(s, format);
  if (target_width == 0 || target_height == 0 || source_width == 0 || source_height == 0 || !source || !s.screen)
    return false;
  // A new generation may reuse an old target's address, so the cached framebuffers are dropped
  // before the lookup.
  if (generation != s.generation) {
    s.framebuffers.clear();
    s.generation = generation;
  }
  // operator[] inserts a null entry for a new target; on failure it is erased again, so the cache
  // holds only made framebuffers.
  std::unique_ptr<gfx::Framebuffer>& fb = s.framebuffers[&target];
  if (!fb) fb = GetRenderDevice()->CreateFramebuffer({&target}, nullptr);
  if (!fb) {
    s.framebuffers.erase(&target);
    return false;
  }
  RendererState& r = Renderer();
  const bool overlay_wanted = s.overlay && QuitPromptIsOpen();
  if (overlay_wanted && !s.overlay_ready) MakeOverlayTexture(s, list);

  // The two descriptors alternate so that the one the preceding frame may still be reading is not
  // overwritten. last_slot starts at 0, so the first draw uses index 1.
  s.last_slot ^= 1;
  const uint32_t slot = s.screen_slots[s.last_slot];
  r.sets[TextureSet2D]->SetTexture(slot, source, kShaderRead);
  list.Barriers(gfx::Stage::Graphics, {}, {{source, kShaderRead}, {&target, D3D12_RESOURCE_STATE_RENDER_TARGET}});
  list.SetFramebuffer(fb.get());
  // Only the bars are cleared: the picture's opaque draw writes every pixel
  // inside its rectangle (on a software rasterizer a full clear of the
  // target costs about as much again as a copy of the frame).
  const ScreenPlacement p = PlaceScreen(source_width, source_height, target_width, target_height);
  ScreenBar bars[4];
  const uint32_t bar_count = PlaceBars(p, target_width, target_height, bars);
  gfx::Rect bar_rects[4];
  for (uint32_t i = 0; i < bar_count; ++i) bar_rects[i] = {bars[i].left, bars[i].top, bars[i].right, bars[i].bottom};
  const float black[4] = {0, 0, 0, 1};
  if (bar_count != 0) list.ClearColor(0, black, bar_rects, bar_count);
  // The layout goes first: changing the root signature in Direct3D 12 invalidates earlier root
  // arguments.
  list.SetGraphicsPipelineLayout(r.layout.get());
  for (uint32_t i = 0; i < kRendererSetCount; ++i) list.SetGraphicsDescriptorSet(r.sets[i].get(), i);
  // The viewport spans the whole target for both draws; the scissor alone limits each to its
  // rectangle.
  const gfx::Viewport viewport{0, 0, static_cast<float>(target_width), static_cast<float>(target_height), 0, 1};
  list.SetViewports(&viewport, 1);
  list.SetPipeline(s.screen.get());
  list.SetPrimitiveTopology(D3D_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
  const gfx::Rect picture{p.x, p.y, p.x + p.width, p.y + p.height};
  list.SetScissors(&picture, 1);
  const uint32_t info[4] = {slot, 1, source_width, source_height};
  // With the picture at (0, 60) and a scale of 1.5 this is {0, 60, 0.667, 0.667}: an origin, then
  // target-to-source factors.
  const float map[4] = {static_cast<float>(p.x), static_cast<float>(p.y), 1.0f / p.scale, 1.0f / p.scale};
  BindBlock(list, info, map);  // a full upload buffer leaves the draw without its block
  list.DrawInstanced(3, 1, 0, 0);

  // overlay_ready stays false when the upload found no room, so the picture is shown alone and the
  // upload is tried again at the next draw.
  if (overlay_wanted && s.overlay_ready) {
    const OverlayPlacement o = PlaceOverlay(p, source_width, s.overlay_width, s.overlay_height);
    list.SetPipeline(s.overlay.get());
    const gfx::Rect box{o.x, o.y, o.x + o.width, o.y + o.height};
    list.SetScissors(&box, 1);
    const uint32_t overlay_info[4] = {s.overlay_slot, 0, s.overlay_width, s.overlay_height};
    const float overlay_map[4] = {static_cast<float>(o.x), static_cast<float>(o.y), 1.0f / o.scale,
                                  1.0f / o.scale};
    BindBlock(list, overlay_info, overlay_map);
    list.DrawInstanced(3, 1, 0, 0);
  }
  // The target is left in the render target state; the caller makes any further transition.
  return true;
}

size_t ScaledScreenFramebuffers() { return State().framebuffers.size(); }

void ResetScaledScreenForTests(bool refuse_pipeline) {
  ScreenState& s = State();
  // Slots are freed before the state is replaced, or their indices would be lost. Replacing it
  // destroys the GPU objects at once, so the GPU must be done with them.
  for (uint32_t& slot : s.screen_slots) FreeDescriptorSlot(0, slot);
  FreeDescriptorSlot(0, s.overlay_slot);
  s = ScreenState();
  // Set after the assignment, which would clear it.
  s.refuse_for_tests = refuse_pipeline;
}
