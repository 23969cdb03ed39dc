/*
 * Keeps cached textures in step with resolves that wrote to the same guest memory, by copying
 * texels between host textures. FindResolveAliases lists which resolved rectangles fall into which
 * levels of a texture, and CopyResolveToTexture copies that list into it. UpdateAliasedTextures
 * works the other way round: registered through SetAliasUpdate during static initialisation, it
 * takes a new resolve and patches or drops the cached textures it touches.
 */
#include "gpu/textures/texture_aliases.h"

#include <algorithm>

#include "gpu/physical_memory.h"
#include "gpu/renderer/renderer_state.h"
#include "gpu/targets/flush_commands.h"
#include "gpu/targets/resolve_targets.h"
#include "gpu/textures/texture_cache.h"
#include "gpu/textures/texture_device.h"

namespace {

// Leaves both textures readable by shaders again, so callers can issue copies in any order without
// tracking states.
void CopyPart(gfx::CommandList& list, ResolveTarget& target, gfx::Texture& texture, uint32_t level,
              const ResolveAliasBox& b) {
  list.Barriers(gfx::Stage::Copy, {},
                {{target.texture.get(), D3D12_RESOURCE_STATE_COPY_SOURCE},
                 {&texture, D3D12_RESOURCE_STATE_COPY_DEST}});
  const gfx::Box box{static_cast<uint32_t>(b.left),  static_cast<uint32_t>(b.top), 0,
                     static_cast<uint32_t>(b.right), static_cast<uint32_t>(b.bottom), 1};
  list.CopyTextureRegion(gfx::CopyLocation::Of(&texture, level), static_cast<uint32_t>(b.dest_x),
                         static_cast<uint32_t>(b.dest_y), 0, gfx::CopyLocation::Of(target.texture.get()), &box);
  list.Barriers(gfx::Stage::Graphics, {},
                {{target.texture.get(), kTextureShaderResource}, {&texture, kTextureShaderResource}});
}

// Resolves update the textures that share their memory.
const bool g_alias_update_set = (SetAliasUpdate(&UpdateAliasedTextures), true);

}  // namespace

void FindResolveAliases(std::vector<ResolveAlias>& out, const std::vector<TextureLevel>& levels) {
  out.clear();
  const GuestPhysicalMemory memory;
  std::vector<ResolveTarget*> targets;
  for (auto& entry : Resolves().targets) {
    ResolveTarget& t = *entry.second;
    if (t.host_format != HostFormat::R8G8B8A8_UNORM || t.rects.empty() || !t.texture) continue;
    // Shortens the target's own list, so rectangles dropped here stay dropped for later calls;
    // hence the second test for an empty list.
    KeepMatchingRects(memory, t.address, t.width, t.rects);
    if (!t.rects.empty()) targets.push_back(&t);
  }
  for (uint32_t l = 0; l < levels.size(); ++l) {
    for (ResolveTarget* t : targets) {
      for (const ResolveRect& r : t->rects) {
        ResolveAlias a;
        if (!MapResolveIntoLevel(levels[l], t->address, t->width, r.x, r.y, r.width, r.height, a.box)) continue;
        a.rect_sequence = r.sequence;
        a.target = t;
        a.level = l;
        out.push_back(a);
      }
    }
  }
}

// Counts from level 0 up to the first gap: aliases on levels 0, 1 and 3 give 2.
uint32_t LeadingAliasedLevels(const std::vector<ResolveAlias>& aliases) {
  uint32_t n = 0;
  while (std::any_of(aliases.begin(), aliases.end(), [n](const ResolveAlias& a) { return a.level == n; })) ++n;
  return n;
}

void CopyResolveToTexture(const std::vector<ResolveAlias>& aliases, CachedTexture& texture) {
  gfx::CommandList* list = FrameCommandList();
  if (!list || !texture.texture) return;
  for (const ResolveAlias& a : aliases) {
    // A plain copy cannot exchange channels, so target and texture must agree on the swap.
    if (a.level >= texture.levels || a.target->swap != texture.swapped || !a.target->texture) continue;
    CopyPart(*list, *a.target, *texture.texture, a.level, a.box);
  }
}

bool UpdateAliasedTextures(ResolveTarget& target, int32_t x, int32_t y, int32_t width, int32_t height) {
  TextureCacheState& cache = TextureCache();
  const uint32_t frame = Renderer().frame_number;
  bool recent = false;
  std::vector<uint64_t> dropped;
  std::vector<uint64_t>& keys = cache.resolvable_keys;
  // Advances only past keys that are kept, as erasing a stale key moves the next one into position
  // k.
  for (size_t k = 0; k < keys.size();) {
    auto it = cache.textures.find(keys[k]);
    if (it == cache.textures.end()) {
      keys.erase(keys.begin() + static_cast<std::ptrdiff_t>(k));
      continue;
    }
    CachedTexture& entry = it->second;
    bool drop = false;
    for (uint32_t l = 0; l < entry.level_list.size() && !drop; ++l) {
      ResolveAliasBox box;
      if (!MapResolveIntoLevel(entry.level_list[l], target.address, target.width, x, y, width, height, box))
        continue;
      if (entry.drawn && entry.swapped == target.swap && l < entry.levels && entry.texture) {
        if (gfx::CommandList* list = FrameCommandList()) CopyPart(*list, target, *entry.texture, l, box);
        // Recent means drawn within 30 frames: last used in frame 100 counts up to frame 130.
        // Adding on the left avoids an unsigned wrap in the first 30 frames.
        if (entry.last_used + 30 >= frame) recent = true;
      } else {
        // A texture that cannot be patched in place would show old texels, so it leaves the cache,
        // and its remaining levels need no look.
        drop = true;
      }
    }
    if (drop) dropped.push_back(keys[k]);
    ++k;
  }
  // Done after the walk, so that removing entries cannot disturb the iterator or the key index in
  // use above.
  for (uint64_t key : dropped) DropCachedTexture(cache, key);
  return recent;
}
