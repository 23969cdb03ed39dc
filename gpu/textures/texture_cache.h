// The texture cache of the "gpu" thread: one host texture per texture key,
// checked cheaply once a frame and re-uploaded in place when the guest
// contents change; resolve views for textures that are resolve targets;
// and the report of changed textures.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "gpu/gfx/device.h"
#include "gpu/shaders/texture_fetch.h"
#include "gpu/shaders/texture_layout.h"

struct CachedTexture {
  uint64_t key = 0;
  std::unique_ptr<gfx::Texture> texture;
  std::unique_ptr<gfx::TextureView> view;
  uint32_t slot = 0;           // in its heap; 0 = none
  uint64_t content_hash = 0;   // HashTextureData at the last upload
  uint32_t last_used = 0;      // frame of the last bind
  uint32_t unchanged_count = 0;
  uint32_t change_count = 0;
  uint64_t fingerprint = 0;    // last FingerprintRegion of level 0
  std::vector<TextureLevel> level_list;  // kept for textures resolves may draw into
  uint32_t levels = 0;         // host level count (kept for those)
  bool drawn = false;          // its leading levels come from resolves
  bool swapped = false;        // those resolves hold red and blue exchanged
  uint32_t heap = 0;           // 0 2D, 1 3D or stacked, 2 cube
};

// A view of a resolve target (or of its resized copy) in heap 0.
struct ResolveView {
  uint64_t key = 0;
  std::unique_ptr<gfx::TextureView> view;
  uint32_t slot = 0;
  uint32_t last_used = 0;
};

// A resolve target copied to another size, redone when the target's
// resolve count moves.
struct ResizedResolveCopy {
  std::unique_ptr<gfx::Texture> texture;
  uint32_t resolve_count = 0;
};

struct TextureChange {
  uint32_t count = 0;
  uint64_t description = 0;  // TextureDescription of the first change
};

// The answer of a recent bind, valid while the frame, the resolve count and
// the cache's drop count are the ones it was given under: draws of a frame
// bind the same fetch constants again and again.
struct TextureBindMemo {
  uint32_t words[6] = {};
  uint32_t frame = 0, generation = 0;
  uint64_t resolves = 0;
  uint32_t slot = 0, heap = 0;
  bool valid = false;
};
constexpr uint32_t kTextureBindMemos = 64;

struct TextureCacheState {
  std::unordered_map<uint64_t, CachedTexture> textures;  // TextureCache
  std::unordered_map<uint64_t, ResolveView> views;       // ResolveViewCache
  // By target sequence << 32 | width << 16 | height.
  std::unordered_map<uint64_t, ResizedResolveCopy> resized;
  std::vector<uint64_t> resolvable_keys;                 // ResolvableTextureKeys
  std::map<uint32_t, TextureChange> changes;             // TextureChanges, by address
  uint64_t hash_ticks = 0;    // TextureHashTicks
  uint64_t upload_ticks = 0;  // TextureUploadTicks
  uint32_t eviction_logs = 0;
  uint32_t generation = 0;  // + 1 whenever a texture or view is dropped
  TextureBindMemo memo[kTextureBindMemos];
};

TextureCacheState& TextureCache();
// Tests: forgets every texture and view (the GPU must be idle).
void ResetTextureCacheForTests();

// The slot of a view for one fetch constant in the set of *heap (0 2D,
// 1 3D, 2 cube); 0 = nothing usable (slot 0 holds the default texture).
uint32_t BindTextures(const TextureFetchConstant* fetch, uint32_t* heap);

// Whether textures are dumped as pictures while binding (the frame log); unset: never.
void SetTextureDumpCheck(bool (*active)());

// A cache entry's texture, view and slot are released (deferred) and the
// entry and its key in the resolvable list are removed.
void DropCachedTexture(TextureCacheState& cache, uint64_t key);
