/*
 * Runs ahead of the game's shader creation: it locates a blob through the argument registers,
 * parses it and records it in the shared registry. The registry key hashes the host-order
 * microcode, while the translation is searched by the hash of the whole blob. Registration gives
 * up early on a blob it cannot use, and the game's body runs in either case. The registry lock is
 * held only around map access, not while hashing or searching the archive.
 */
#include "gpu/shader_cache/shader_hooks.h"

#include <algorithm>

#include "gpu/d3d_hooks/d3d_hooks.h"
#include "gpu/shader_cache/shader_desc.h"
#include "gpu/shader_cache/xenos_shader_blob.h"
#include "gpu/xxh3.h"
#include "runtime/binding/shader_archive.h"
#include "runtime/log/log.h"
#include "runtime/memory/guest_memory.h"

namespace {

// A binary search, so the archive's entries must be sorted by ascending key. lower_bound may stop
// at the next larger key, hence the equality test.
const ShaderCacheEntry* FindTranslation(uint64_t key) {
  const ShaderArchive& a = TheShaderArchive();
  const ShaderCacheEntry* end = a.entries + a.entry_count;
  const ShaderCacheEntry* it =
      std::lower_bound(a.entries, end, key, [](const ShaderCacheEntry& e, uint64_t k) { return e.key < k; });
  return it != end && it->key == key ? it : nullptr;
}

// The first of r3, r4, r5 that points at a blob's magic in committed pages.
uint32_t FindBlob(const PPCContext& c, uint8_t* base) {
  for (uint64_t r : {c.r3, c.r4, c.r5}) {
    const uint32_t a = static_cast<uint32_t>(r);
    // 36 is the smallest blob size, so the size fields Register reads next lie in committed pages.
    if (a < 0x10000 || !GuestRangeCommitted(a, 36)) continue;
    if (HasXenosBlobMagic(base + a)) return a;
  }
  return 0;
}

void Register(PPCContext& c, uint8_t* base) {
  const uint32_t a = FindBlob(c, base);
  if (a == 0) return;
  const uint64_t size = XenosBlobSize(base + a);
  // The sum is taken in 64 bits, so a blob near the top of the guest address space cannot wrap
  // past this check.
  if (size < kXenosBlobMinSize || size > kXenosBlobMaxSize || a + size > 0x100000000ull) return;
  if (!GuestRangeCommitted(a, size)) return;
  XenosShaderBlob blob;
  if (!ReadXenosShaderBlob(base + a, static_cast<size_t>(size), &blob)) return;
  const uint64_t micro_key = XXH3_64bits(blob.microcode.data(), blob.microcode.size() * 4);
  ShaderRegistry& registry = Shaders();
  AcquireSRWLockShared(&registry.lock);
  const bool known = registry.by_key.count(micro_key) != 0;
  ReleaseSRWLockShared(&registry.lock);
  // Leaving here also keeps a repeated shader from logging its missing translation again.
  if (known) return;
  auto desc = std::make_shared<ShaderDesc>();
  desc->key = XXH3_64bits(base + a, static_cast<size_t>(size));
  desc->pixel = blob.pixel;
  desc->cache_entry = FindTranslation(desc->key);
  if (!desc->cache_entry)
    Log("host render: %s shader %016llX has no translation in the shader cache", blob.pixel ? "pixel" : "vertex",
        static_cast<unsigned long long>(desc->key));
  desc->vertex_fetches = std::move(blob.vertex_fetches);
  desc->texture_mask = blob.texture_mask;
  // Counted before the move below empties the vector.
  const uint32_t words = static_cast<uint32_t>(blob.microcode.size());
  if (!blob.pixel) desc->microcode = std::move(blob.microcode);
  AcquireSRWLockExclusive(&registry.lock);
  if (!desc->pixel) registry.vertex_by_length.emplace(words, desc);
  registry.by_key.emplace(micro_key, desc);  // a key that arrived meanwhile stays
  ReleaseSRWLockExclusive(&registry.lock);
}

}  // namespace

void ShaderCreationHook(PPCContext& context, uint8_t* base, PPCFunc* own_body) {
  Register(context, base);
  own_body(context, base);
}

void RegisterShaderHooks(const uint32_t (&entries)[2]) {
  for (uint32_t entry : entries) RegisterD3dHook(entry, &ShaderCreationHook);
}
