/*
 * Turns a guest fetch constant into a descriptor slot and heap, keeping one host texture per key
 * in step with guest memory. BindTextures answers repeats from a small memo and sends the rest to
 * BindUncached, which prefers a resolve view, then looks the key up and goes to CreateEntry for a
 * new key or to CheckEntry for one not yet bound this frame. They share the TextureCacheState that
 * TextureCache returns. An entry with a live slot has to leave through DropCachedTexture, because
 * its step of generation makes the memos forget that slot.
 */
#include "gpu/textures/texture_cache.h"

#include <x86intrin.h>

#include <algorithm>
#include <cstring>

#include "gpu/log_once.h"
#include "gpu/physical_memory.h"
#include "gpu/renderer/renderer_state.h"
#include "gpu/renderer/texture_slots.h"
#include "gpu/shaders/region_fingerprint.h"
#include "gpu/shaders/texture_dump.h"
#include "gpu/shaders/texture_format_table.h"
#include "gpu/shaders/texture_hash.h"
#include "gpu/targets/resolve_targets.h"
#include "gpu/textures/resolve_views.h"
#include "gpu/textures/texture_aliases.h"
#include "gpu/textures/texture_device.h"
#include "gpu/textures/texture_rules.h"
#include "runtime/log/log.h"

namespace {

TextureCacheState* g_cache = nullptr;
bool (*g_dump_check)() = nullptr;

const char* const kDimensionNames[4] = {"1D", "2D", "3D", "cube"};

void LogTextureCreation(uint64_t key, const TextureFetchFields& f, uint32_t levels, bool drawn, uint32_t slot) {
  static OnceSet logged;  // LoggedTextureKeys
  if (!logged.Insert(key)) return;
  Log("host render: %s texture %ux%u%s format %u%s, %u levels%s, at %08X -> heap %u", kDimensionNames[f.dimension & 3],
      f.width, f.height, f.dimension == kTexture3D ? "x?" : "", f.format, f.tiled ? " tiled" : "", levels,
      drawn ? " drawn by the game" : "", f.base_address, slot);
}

bool DumpsWanted() { return g_dump_check && g_dump_check(); }

uint64_t HashTimed(const PhysicalMemory& memory, const TextureLayout& layout, TextureCacheState& cache) {
  const uint64_t start = __rdtsc();
  const uint64_t hash = HashTextureData(memory, layout);
  cache.hash_ticks += __rdtsc() - start;
  return hash;
}

// Step 7: a new entry with its host texture, uploaded and set in its heap.
uint32_t CreateEntry(TextureCacheState& cache, uint64_t key, const TextureFetchFields& f, uint32_t heap,
                     TextureLayout& layout, bool candidate, const std::vector<ResolveAlias>& aliases, bool drawn,
                     bool swapped, const PhysicalMemory& memory) {
  uint32_t slot = AllocDescriptorSlot(heap);
  if (slot == 0) return 0;
  CachedTexture& entry = cache.textures[key];
  entry.key = key;
  entry.heap = heap;
  HostTexture host;
  if (!CreateHostTexture(layout, ViewSelectorsOf(f.swizzle, swapped), host)) {
    FreeDescriptorSlot(heap, slot);
    cache.textures.erase(key);
    return 0;
  }
  entry.texture = std::move(host.texture);
  entry.view = std::move(host.view);
  entry.levels = layout.host_levels;
  entry.drawn = drawn;
  entry.swapped = swapped;
  if (candidate) {
    entry.level_list = layout.levels;
    cache.resolvable_keys.push_back(key);
  }
  // entry.slot is still 0 here, so DropCachedTexture does not know the new slot and it is freed by
  // hand first. The drop then removes the listed key and defers the release of texture and view.
  if (!UploadTexture(memory, layout, *entry.texture, &cache.upload_ticks)) {
    FreeDescriptorSlot(heap, slot);
    DropCachedTexture(cache, key);
    return 0;
  }
  // This follows the upload, which writes guest bytes over the same levels and would otherwise
  // cover the resolved pixels.
  if (drawn) CopyResolveToTexture(aliases, entry);
  entry.content_hash = HashTimed(memory, layout, cache);
  entry.last_used = Renderer().frame_number;
  entry.slot = slot;
  if (DumpsWanted() && f.dimension == kTexture2D) DumpTexture(memory, layout, slot, Renderer().frame_number);
  TextureSetOfHeap(heap)->SetTexture(slot, entry.texture.get(), kTextureShaderResource, entry.view.get());
  LogTextureCreation(key, f, layout.host_levels, drawn, slot);
  return slot;
}

// Step 8: an entry seen for the first time this frame.
void CheckEntry(TextureCacheState& cache, CachedTexture& entry, const TextureFetchFields& f,
                const TextureLayout& layout, const PhysicalMemory& memory) {
  const uint32_t frame = Renderer().frame_number;
  entry.last_used = frame;
  const uint32_t level0 = layout.levels.empty() ? 0 : layout.levels[0].size;
  // At most the first 64 MiB of level 0 are fingerprinted. A drawn entry uses 0 instead, so for it
  // the comparison says nothing about guest memory.
  const uint64_t fingerprint =
      entry.drawn ? 0 : FingerprintRegion(memory, f.base_address, std::min<uint32_t>(level0, 0x4000000));
  FullCheckInputs in;
  in.change_count = entry.change_count;
  in.drawn = entry.drawn;
  in.level0_size = level0;
  in.unchanged_count = entry.unchanged_count;
  in.fingerprint_equal = fingerprint == entry.fingerprint;
  in.slot = entry.slot;
  in.frame = frame;
  if (SkipFullCheck(in)) {
    entry.fingerprint = fingerprint;
    ++entry.unchanged_count;
    return;
  }
  const uint64_t hash = HashTimed(memory, layout, cache);
  entry.fingerprint = fingerprint;
  if (hash == entry.content_hash) {
    ++entry.unchanged_count;
    return;
  }
  entry.unchanged_count = 0;
  ++entry.change_count;
  // Uploading in place keeps the slot and view valid. If it fails, content_hash keeps its old
  // value, so the next full hash differs again and the upload is retried. A drawn entry needs its
  // aliases found and copied anew, since the upload has overwritten them.
  if (entry.texture && UploadTexture(memory, layout, *entry.texture, &cache.upload_ticks)) {
    entry.content_hash = hash;
    if (entry.drawn) {
      std::vector<ResolveAlias> aliases;
      FindResolveAliases(aliases, layout.levels);
      CopyResolveToTexture(aliases, entry);
    }
  }
  TextureChange& change = cache.changes[f.base_address];
  if (change.count++ == 0)
    change.description = TextureDescription(layout.host_levels, f.dimension, f.format, f.width, f.height);
}

}  // namespace

TextureCacheState& TextureCache() {
  if (!g_cache) g_cache = new TextureCacheState();
  return *g_cache;
}

void ResetTextureCacheForTests() {
  delete g_cache;
  g_cache = nullptr;
}

void SetTextureDumpCheck(bool (*active)()) { g_dump_check = active; }

void DropCachedTexture(TextureCacheState& cache, uint64_t key) {
  auto it = cache.textures.find(key);
  if (it == cache.textures.end()) return;
  CachedTexture& entry = it->second;
  if (!entry.level_list.empty() || std::find(cache.resolvable_keys.begin(), cache.resolvable_keys.end(), key) !=
                                       cache.resolvable_keys.end())
    cache.resolvable_keys.erase(std::remove(cache.resolvable_keys.begin(), cache.resolvable_keys.end(), key),
                                cache.resolvable_keys.end());
  DeferViewRelease(entry.view);
  DeferTextureRelease(entry.texture);
  FreeDescriptorSlot(entry.heap, entry.slot);
  cache.textures.erase(it);
  // Memos of this frame may still name the freed slot; the new generation makes them miss.
  ++cache.generation;
}

namespace {

uint32_t BindUncached(const TextureFetchConstant* fetch, uint32_t* heap) {
  *heap = 0;
  const TextureFetchFields f = DecodeTextureFetch(*fetch);
  if (f.type != 2) return 1;
  if (TakesResolveView(f)) {
    uint32_t slot = 0;
    if (BindResolveView(*fetch, f, &slot)) return slot;
  }
  *heap = TextureHeap(f);
  TextureCacheState& cache = TextureCache();
  const uint64_t key = TextureKey(*fetch);
  const uint32_t frame = Renderer().frame_number;
  auto it = cache.textures.find(key);
  // An entry already bound this frame is not checked again, so guest writes made after its first
  // bind show from the next frame.
  if (it != cache.textures.end() && (!it->second.texture || it->second.last_used == frame)) return it->second.slot;

  const TextureFormatRow* row = FindTextureFormat(f.format);
  if (!row) {
    LogOncePerKey(uint64_t{f.format} + 512, "host render: texture format %u not supported yet", f.format);
    return 0;
  }
  const GuestPhysicalMemory memory;
  if (!memory.Map(f.base_address, 1)) {
    LogOncePerKey(uint64_t{f.base_address | 0x10000000u}, "host render: texture at %08X is not allocated",
                  f.base_address);
    return 0;
  }
  TextureLayout layout = ComputeTextureLayout(f, *row);
  const bool candidate = IsDrawnCandidate(f);
  std::vector<ResolveAlias> aliases;
  bool drawn = false, swapped = false;
  if (candidate) {
    if (it == cache.textures.end()) {
      FindResolveAliases(aliases, layout.levels);
      const uint32_t leading = LeadingAliasedLevels(aliases);
      // Only levels that resolves cover without a gap from level 0 get a host level: with 7 guest
      // levels and aliases in 0 and 1, host_levels becomes 2. A positive count also means aliases
      // is not empty, as back() requires.
      if (leading > 0) {
        drawn = true;
        layout.host_levels = std::min(layout.host_levels, leading);
        swapped = aliases.back().target->swap;
      }
    } else if (it->second.drawn) {
      drawn = true;
      // The host texture was created with this many levels, so the layout must be cut to match
      // before a new upload.
      layout.host_levels = it->second.levels;
      swapped = it->second.swapped;
    }
    // Guest texels are uploaded with red and blue exchanged as well, so they agree with the
    // resolved ones and one view serves both.
    if (swapped) layout.conversion = ConversionKind::CopySwapRedBlue;
  }
  if (it == cache.textures.end())
    return CreateEntry(cache, key, f, *heap, layout, candidate, aliases, drawn, swapped, memory);
  CachedTexture& entry = it->second;
  CheckEntry(cache, entry, f, layout, memory);
  if (DumpsWanted() && f.dimension == kTexture2D) DumpTexture(memory, layout, entry.slot, frame);
  return entry.slot;
}

}  // namespace

uint32_t BindTextures(const TextureFetchConstant* fetch, uint32_t* heap) {
  TextureCacheState& cache = TextureCache();
  const uint32_t frame = Renderer().frame_number;
  const uint64_t resolves = Resolves().resolves_total;
  const uint32_t* w = fetch->words;
  // The index mixes base page, size and pitch: a tiled 64x64 texture at 0x01000000 gives 63 ^ 2 =
  // 61, and one page higher gives 60. Different constants can share a cell, so all six words are
  // compared below, and the later bind takes the cell.
  TextureBindMemo& m = cache.memo[((w[1] >> 12) ^ (w[1] >> 18) ^ w[2] ^ (w[0] >> 22)) % kTextureBindMemos];
  if (m.valid && m.frame == frame && m.resolves == resolves && m.generation == cache.generation &&
      std::memcmp(m.words, w, sizeof m.words) == 0) {
    *heap = m.heap;
    return m.slot;
  }
  const uint32_t slot = BindUncached(fetch, heap);
  std::memcpy(m.words, w, sizeof m.words);
  m.frame = frame;
  // Read again because BindUncached can drop an entry and raise it; the earlier value would make
  // this memo miss at once. A slot of 0 is remembered too, so a failed bind is not retried until
  // the frame, resolve count or generation moves.
  m.generation = cache.generation;
  m.resolves = resolves;
  m.slot = slot;
  m.heap = *heap;
  m.valid = true;
  return slot;
}
