/*
 * Copies one chosen resolve into a texture of its own, and later copies that texture over the
 * front buffer. The resolve pass offers its targets by number; the first match creates the
 * texture, and later matches overwrite its contents. The frame end reads the same shared state and
 * does nothing until a copy has been recorded. Both directions record into a command list and
 * leave the textures they touch as shader resources.
 */
#include "gpu/targets/resolve_snapshot.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "gpu/renderer/video_device.h"
#include "gpu/targets/flush_commands.h"
#include "gpu/targets/resolve_targets.h"

namespace {

constexpr uint32_t kSnapWidth = 1280, kSnapHeight = 720;
constexpr D3D12_RESOURCE_STATES kShaderResource = static_cast<D3D12_RESOURCE_STATES>(
    int{D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE} | int{D3D12_RESOURCE_STATE_NON_PIXEL_SHADER_RESOURCE});

struct Snapshot {
  std::unique_ptr<gfx::Texture> texture;
  bool taken = false;
};

// Returns the pointer itself by reference, so callers can create, delete and null the one shared
// instance.
Snapshot*& State() {
  static Snapshot* snapshot = nullptr;
  return snapshot;
}

int32_t SnapResolveNumber() {
  static const int32_t number = ParseSnapResolve(std::getenv("VOSK_SNAPRESOLVE"));
  return number;
}

}  // namespace

int32_t ParseSnapResolve(const char* text) {
  if (!text) return -1;
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  // No digits leaves end at the start of the text. Text after the digits is accepted, so "12x"
  // gives 12.
  if (end == text || value < 0 || value > INT32_MAX) return -1;
  return static_cast<int32_t>(value);
}

void SnapshotResolve(uint32_t resolve_number, ResolveTarget& target) {
  const int32_t wanted = SnapResolveNumber();
  if (wanted < 0 || resolve_number != static_cast<uint32_t>(wanted)) return;
  // CopyTexture takes the whole resource without a box, so both textures must agree in size and
  // format.
  if (target.host_format != HostFormat::R8G8B8A8_UNORM || target.width != kSnapWidth ||
      target.height != kSnapHeight || !target.texture)
    return;
  Snapshot*& s = State();
  if (!s) s = new Snapshot();
  if (!s->texture) {
    gfx::Device* device = GetRenderDevice();
    if (!device) return;
    gfx::TextureDesc desc;
    desc.width = kSnapWidth;
    desc.height = kSnapHeight;
    desc.format = DXGI_FORMAT_R8G8B8A8_UNORM;
    desc.layout = kShaderResource;
    s->texture = device->CreateTexture(desc);
    if (!s->texture) return;
  }
  gfx::CommandList* list = FrameCommandList();
  if (!list) return;
  list->Barriers(gfx::Stage::Copy, {},
                 {{target.texture.get(), D3D12_RESOURCE_STATE_COPY_SOURCE},
                  {s->texture.get(), D3D12_RESOURCE_STATE_COPY_DEST}});
  list->CopyTexture(s->texture.get(), target.texture.get());
  list->Barriers(gfx::Stage::Graphics, {}, {{target.texture.get(), kShaderResource}, {s->texture.get(), kShaderResource}});
  // Set only after the copy is recorded: a texture that exists without contents must not be shown.
  s->taken = true;
}

void ShowResolveSnapshot(gfx::CommandList& list, gfx::Texture* front, uint32_t width, uint32_t height) {
  const Snapshot* s = State();
  if (!s || !s->taken || !front || front == s->texture.get()) return;
  // The box must stay inside the snapshot: a request for 1920x1080 copies 1280x720.
  width = std::min(width, kSnapWidth);
  height = std::min(height, kSnapHeight);
  if (width == 0 || height == 0) return;
  list.Barriers(gfx::Stage::Copy, {},
                {{s->texture.get(), D3D12_RESOURCE_STATE_COPY_SOURCE}, {front, D3D12_RESOURCE_STATE_COPY_DEST}});
  const gfx::Box box{0, 0, 0, width, height, 1};
  list.CopyTextureRegion(gfx::CopyLocation::Of(front), 0, 0, 0, gfx::CopyLocation::Of(s->texture.get()), &box);
  list.Barriers(gfx::Stage::Graphics, {}, {{front, kShaderResource}, {s->texture.get(), kShaderResource}});
}

bool ResolveSnapshotTaken() { return State() && State()->taken; }

void ResetResolveSnapshotForTests() {
  // Clearing the pointer after the delete lets the next matching resolve start with a new texture.
  delete State();
  State() = nullptr;
}
