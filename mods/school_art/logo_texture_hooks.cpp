// The textures of the logo pictures (slot 327): the game's own texture code
// makes each from the picture bytes of its logo picture slot, fed through
// the owner's data words and the slot's texture memory, and the texture is
// cached by picture number. Inside that texture creation two hooks of the
// game's texture code act on the same thread: 373 skips the step at
// 0x82526BB8, 376 answers the memory request with the slot's memory.
#include <unordered_set>
#include <vector>

#include "mods/hooks/guest_peek.h"
#include "mods/hooks/hook_registers.h"
#include "mods/school_art/guest_objects.h"
#include "mods/school_art/logo_texture_cache.h"
#include "mods/team_logos/logo_pictures.h"
#include "runtime/binding/call_original.h"
#include "runtime/binding/guest_hook.h"
#include "runtime/log/log.h"
#include "runtime/memory/guest_bytes.h"
#include "runtime/memory/guest_memory.h"

namespace {

constexpr uint32_t kOwnerDataAddress = 0x18980, kOwnerDataLength = 0x18984;
constexpr uint32_t kTextureAlignment = 0x1000, kTextureProtect = 4;
constexpr uint32_t kSkippedCaller = 0x82526BB8;
constexpr uint32_t kMemoryCallerA = 0x82526A3C, kMemoryCallerB = 0x825269E0;

struct SlotPicture {
  uint32_t picture = 0, bytes = 0, memory = 0;
};

// The slot of picture p, its texture memory given on first use; false for
// a number that is no logo picture slot.
bool SlotOf(uint32_t p, SlotPicture& out) {
  std::lock_guard<std::mutex> hold(mods::LogoSlotMutex());
  std::vector<mods::LogoPictureSlot>& slots = mods::LogoPictureSlots();
  if (p < mods::kFirstLogoPicture || p - mods::kFirstLogoPicture >= slots.size()) return false;
  mods::LogoPictureSlot& slot = slots[p - mods::kFirstLogoPicture];
  if (slot.texture == 0) slot.texture = PhysicalHeapAlloc(mods::kLogoTextureBytes, kTextureAlignment, kTextureProtect);
  out = {slot.picture, slot.bytes, slot.texture};
  return true;
}

bool TakeStale(uint32_t p) {
  std::lock_guard<std::mutex> hold(mods::LogoSlotMutex());
  return mods::StaleLogoPictures().erase(p) != 0;
}

// Releases the cached textures of pictures no team shows (p stays).
void PruneLogoTextures(PPCContext& ctx, uint32_t p) {
  std::unordered_set<uint32_t> in_use{p};
  {
    std::lock_guard<std::mutex> hold(mods::TeamLogoMapMutex());
    for (const auto& [team, logo] : mods::TeamLogoMap()) in_use.insert(logo.picture);
  }
  auto& cache = mods::LogoTextureCache();
  for (auto it = cache.begin(); it != cache.end();) {
    if (in_use.count(it->first) != 0) {
      ++it;
      continue;
    }
    mods::CallObject(ctx, it->second, mods::kDropReferenceEntry);
    it = cache.erase(it);
  }
}

}  // namespace

GUEST_HOOK(LogoTextureHook, 0x82526930) {
  const uint32_t result = mods::HookArg(ctx, 3);
  const uint32_t owner = mods::HookArg(ctx, 4);
  const uint32_t p = mods::HookArg(ctx, 6);
  SlotPicture slot;
  if (owner == 0 || !GuestRangeCommitted(uint64_t{owner} + kOwnerDataAddress, 8) ||
      !GuestRangeCommitted(result, 5) || !SlotOf(p, slot)) {
    return CallOriginal<21>(ctx, base);
  }
  std::lock_guard<std::mutex> hold(mods::LogoTextureMutex());
  auto& cache = mods::LogoTextureCache();
  if (TakeStale(p)) {
    if (const auto it = cache.find(p); it != cache.end()) {
      mods::CallObject(ctx, it->second, mods::kDropReferenceEntry);
      cache.erase(it);
    }
  }
  if (const auto it = cache.find(p); it != cache.end()) {
    mods::CallObject(ctx, it->second, mods::kTakeReferenceEntry);
    StoreBE32(GuestToHost(result), it->second);
    GuestToHost(result)[4] = 1;
    ctx.r3 = result;
    return;
  }

  uint8_t* data = GuestToHost(owner + kOwnerDataAddress);
  const uint32_t saved_address = LoadBE32(data), saved_length = LoadBE32(data + 4);
  StoreBE32(data, slot.picture);
  StoreBE32(data + 4, slot.bytes);
  mods::LogoTextureScope& scope = mods::ThisThreadLogoTextureScope();
  scope = {1, slot.memory, mods::kLogoTextureBytes};
  CallOriginal<21>(ctx, base);
  const bool taken = slot.memory != 0 && scope.memory == 0;
  scope = {};
  StoreBE32(data, saved_address);
  StoreBE32(data + 4, saved_length);
  if (!taken) Log("game mods: the texture of logo picture %u was made in the game's memory", p);

  const uint32_t texture = mods::PeekGuestWord(result);
  if (texture == 0) return;
  mods::CallObject(ctx, texture, mods::kTakeReferenceEntry);  // the cache's own
  cache[p] = texture;
  Log("game mods: texture of logo picture %u", p);
  PruneLogoTextures(ctx, p);
}

GUEST_HOOK(LogoTextureSkipHook, 0x82CEF670) {
  if (mods::ThisThreadLogoTextureScope().active != 0 && mods::HookLr(ctx) == kSkippedCaller) return;
  return CallOriginal<64>(ctx, base);
}

GUEST_HOOK(LogoTextureResultHook, 0x82CF1920) {
  mods::LogoTextureScope& scope = mods::ThisThreadLogoTextureScope();
  const uint32_t lr = mods::HookLr(ctx);
  if (scope.memory != 0 && (lr == kMemoryCallerA || lr == kMemoryCallerB) && mods::HookArg(ctx, 4) <= scope.limit) {
    ctx.r3 = scope.memory;
    scope.memory = 0;
    return;
  }
  return CallOriginal<67>(ctx, base);
}
