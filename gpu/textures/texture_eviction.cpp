/*
 * Trims the texture cache by the frame each entry was last used in, and hands out its statistics.
 * EvictTextures turns the occupancy of each descriptor heap into an idle limit, then drops idle
 * textures and, for heap 0, idle resolve views. The change report only reads the list, so it has
 * to be built before ClearTextureChanges empties it.
 */
#include "gpu/textures/texture_eviction.h"

#include <cstdio>
#include <vector>

#include "gpu/renderer/renderer_state.h"
#include "gpu/renderer/texture_slots.h"
#include "gpu/textures/texture_cache.h"
#include "gpu/textures/texture_rules.h"
#include "runtime/log/log.h"

namespace {
constexpr uint32_t kEvictionLogs = 200;
}  // namespace

void EvictTextures(uint32_t frame) {
  if (frame % 32 != 0) return;
  RendererState& r = Renderer();
  uint32_t limits[kDescriptorHeapCount];
  bool any = false;
  for (uint32_t h = 0; h < kDescriptorHeapCount; ++h) {
    // Limits are taken before anything is released, so slots freed in this pass do not change
    // them.
    limits[h] = EvictionIdleLimit(h, r.descriptor_slots.Occupancy(h), r.descriptor_slots.Capacity(h));
    any = any || limits[h] != 0;
  }
  if (!any) return;
  TextureCacheState& cache = TextureCache();
  // Keys are collected first, so the map is not changed while it is being walked.
  std::vector<uint64_t> dropped;
  for (const auto& entry : cache.textures) {
    const CachedTexture& t = entry.second;
    if (!t.texture || t.heap >= kDescriptorHeapCount) continue;
    // A limit of 120 becomes 1200 for a drawn texture; 0 stays 0 and keeps it.
    const uint32_t limit = limits[t.heap] * (t.drawn ? 10 : 1);
    // Unsigned subtraction gives the right age even after the frame counter wraps.
    if (limit != 0 && frame - t.last_used >= limit) dropped.push_back(entry.first);
  }
  for (uint64_t key : dropped) DropCachedTexture(cache, key);
  size_t views = 0;
  if (limits[0] != 0) {
    for (auto it = cache.views.begin(); it != cache.views.end();) {
      if (frame - it->second.last_used >= limits[0]) {
        DeferViewRelease(it->second.view);
        FreeDescriptorSlot(0, it->second.slot);
        it = cache.views.erase(it);
        ++cache.generation;
        ++views;
      } else {
        ++it;
      }
    }
  }
  if ((dropped.empty() && views == 0) || cache.eviction_logs >= kEvictionLogs) return;
  ++cache.eviction_logs;
  Log("host render: dropped %zu textures and %zu views not used lately; %zu and %zu left", dropped.size(), views,
      cache.textures.size(), cache.views.size());
}

std::string TextureChangesLine() {
  const TextureCacheState& cache = TextureCache();
  if (cache.changes.empty()) return {};
  std::string list;
  char entry[96];
  for (const auto& c : cache.changes) {
    // Tested before appending, so the last entry may carry the text past 899 characters.
    if (list.size() > 899) break;
    const uint64_t d = c.second.description;
    // The shifts must match TextureDescription.
    std::snprintf(entry, sizeof entry, " %08X %ux%u f%u l%u d%u x%u;", c.first, static_cast<uint32_t>(d >> 16 & 0xFFFF),
                  static_cast<uint32_t>(d & 0xFFFF), static_cast<uint32_t>(d >> 32 & 0xFF),
                  static_cast<uint32_t>(d >> 40 & 0xFF), static_cast<uint32_t>(d >> 48 & 0xFF), c.second.count);
    list += entry;
  }
  char head[64];
  std::snprintf(head, sizeof head, "host render: %zu textures changed:", cache.changes.size());
  return head + list;
}

TextureTicks TakeTextureTicks() {
  TextureCacheState& cache = TextureCache();
  const TextureTicks t{cache.hash_ticks, cache.upload_ticks};
  cache.hash_ticks = cache.upload_ticks = 0;
  return t;
}

void ClearTextureChanges() { TextureCache().changes.clear(); }

size_t CachedTextureCount() { return TextureCache().textures.size(); }
