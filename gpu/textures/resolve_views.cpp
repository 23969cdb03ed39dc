/*
 * Serves a texture fetch from the resolve target at its base address instead of decoding guest
 * memory. BindResolveView finds the target, checks once a frame that its guest memory still has
 * the fingerprint stored with it, and keeps one view and descriptor slot per fetch constant and
 * target. SourceTexture supplies the target's own texture or, where the sizes differ, a cached
 * copy that it refreshes whenever the target's resolve count has moved.
 */
#include "gpu/textures/resolve_views.h"

#include "gpu/log_once.h"
#include "gpu/physical_memory.h"
#include "gpu/renderer/renderer_state.h"
#include "gpu/renderer/texture_slots.h"
#include "gpu/renderer/video_device.h"
#include "gpu/shaders/region_fingerprint.h"
#include "gpu/targets/flush_commands.h"
#include "gpu/targets/resolve_targets.h"
#include "gpu/textures/texture_cache.h"
#include "gpu/textures/texture_device.h"
#include "gpu/xxh3.h"

namespace {

// The texture the view reads: the target's own, or its copy at the
// texture's size, brought up to date with the target's resolves.
gfx::Texture* SourceTexture(TextureCacheState& cache, ResolveTarget& t, uint32_t width, uint32_t height) {
  if (width == t.width && height == t.height) return t.texture.get();
  // Sequence in the upper half, then 16 bits each for width and height: sequence 5 at 1280x720
  // gives 0x00000005050002D0.
  const uint64_t key = uint64_t{t.sequence} << 32 | (width & 0xFFFF) << 16 | (height & 0xFFFF);
  ResizedResolveCopy& copy = cache.resized[key];
  gfx::CommandList* list = FrameCommandList();
  if (!list) return nullptr;
  if (!copy.texture) {
    gfx::Device* device = GetRenderDevice();
    if (!device) return nullptr;
    gfx::TextureDesc desc;
    desc.width = width;
    desc.height = height;
    desc.format = static_cast<DXGI_FORMAT>(t.host_format);
    desc.layout = D3D12_RESOURCE_STATE_COPY_DEST;
    std::unique_ptr<gfx::Texture> made = device->CreateTexture(desc);
    // Texels outside the copied box read transparent black, never leftovers.
    if (!made || !ClearTextureToZero(*made)) {
      // Erasing ends the life of copy, which refers into the map, so nothing may touch it after
      // this.
      cache.resized.erase(key);
      return nullptr;
    }
    copy.texture = std::move(made);
    // Any value other than the current count would do; it forces the first copy through the test
    // below.
    copy.resolve_count = t.stats.resolve_count + 1;  // copied below
  }
  if (copy.resolve_count != t.stats.resolve_count) {
    list->Barriers(gfx::Stage::Copy, {},
                   {{t.texture.get(), D3D12_RESOURCE_STATE_COPY_SOURCE},
                    {copy.texture.get(), D3D12_RESOURCE_STATE_COPY_DEST}});
    // The smaller extent on each axis, since a copy box may not reach outside either texture.
    const gfx::Box box{0, 0, 0, std::min(width, t.width), std::min(height, t.height), 1};
    list->CopyTextureRegion(gfx::CopyLocation::Of(copy.texture.get()), 0, 0, 0,
                            gfx::CopyLocation::Of(t.texture.get()), &box);
    copy.resolve_count = t.stats.resolve_count;
  }
  list->Barriers(gfx::Stage::Graphics, {},
                 {{t.texture.get(), kTextureShaderResource}, {copy.texture.get(), kTextureShaderResource}});
  return copy.texture.get();
}

}  // namespace

bool BindResolveView(const TextureFetchConstant& fetch, const TextureFetchFields& f, uint32_t* slot) {
  ResolveState& resolves = Resolves();
  auto found = resolves.by_address.find(f.base_address);
  if (found == resolves.by_address.end()) return false;
  ResolveTarget& t = *found->second;
  const uint32_t frame = Renderer().frame_number;
  // Hashing the whole region is costly, so later fetches in the same frame trust the first check.
  if (t.stats.last_check_frame != frame) {
    const GuestPhysicalMemory memory;
    const uint64_t fingerprint = FingerprintRegion(memory, f.base_address, t.byte_size);
    t.stats.last_check_frame = frame;
    if (fingerprint != t.region_fingerprint) {
      LogOncePerKey(uint64_t{f.base_address | 0x30000000u}, "host render: the CPU reused resolve target %08X",
                    f.base_address);
      // Removes only the lookup entry. The target itself stays alive in targets, which owns it,
      // and pointers held elsewhere remain valid.
      resolves.by_address.erase(found);
      return false;
    }
  }
  TextureCacheState& cache = TextureCache();
  const uint64_t key = XXH3_64bits_withSeed(fetch.words, sizeof fetch.words, t.sequence);
  ResolveView& v = cache.views[key];
  v.key = key;
  v.last_used = frame;
  *slot = 0;
  // Called even when the view already exists, because this is what brings a resized copy up to
  // date.
  gfx::Texture* source = SourceTexture(cache, t, f.width, f.height);
  if (!source) return true;
  if (v.view) {
    *slot = v.slot;
    return true;
  }
  // Zero means no slot yet. The slot stays in the entry, so a retry after a failed view creation
  // does not allocate another.
  if (v.slot == 0) v.slot = AllocDescriptorSlot(0);
  if (v.slot == 0) return true;
  gfx::TextureViewDesc desc;
  desc.kind = gfx::ViewKind::Texture2D;
  desc.format = static_cast<DXGI_FORMAT>(t.host_format);
  desc.mapping = ComponentMapping(ViewSelectorsOf(f.swizzle, t.swap));
  v.view = source->CreateTextureView(desc);
  if (!v.view) return true;
  TextureSetOfHeap(0)->SetTexture(v.slot, source, kTextureShaderResource, v.view.get());
  *slot = v.slot;
  return true;
}
