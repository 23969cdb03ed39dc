// The textures the game made of the logo pictures, one per picture number,
// each holding one reference of the cache's own until it is pruned; and the
// per-thread scope inside which the game's texture code takes the memory
// and skips the step that the host's picture data makes unneeded.
//
// Lock order: the logo texture mutex first (held across the game's texture
// code and the guest calls of the texture hook), then the TeamLogoMap
// mutex, then the slot mutex.
#pragma once
#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace mods {

constexpr uint32_t kLogoTextureBytes = 0x101000;  // texture memory offered per slot

std::mutex& LogoTextureMutex();
// Picture number -> guest address of its texture object.
std::unordered_map<uint32_t, uint32_t>& LogoTextureCache();

struct LogoTextureScope {
  uint8_t active = 0;
  uint32_t memory = 0;  // offered texture memory, 0 once taken
  uint32_t limit = 0;   // the largest request it answers
};
// This thread's scope: all zero outside the texture hook.
LogoTextureScope& ThisThreadLogoTextureScope();

}  // namespace mods
