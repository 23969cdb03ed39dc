/*
 * Hands out function-local statics built on first call: one mutex and one map for the process, one
 * scope per thread.
 */
#include "mods/school_art/logo_texture_cache.h"

namespace mods {

std::mutex& LogoTextureMutex() {
  static std::mutex mutex;
  return mutex;
}

std::unordered_map<uint32_t, uint32_t>& LogoTextureCache() {
  static std::unordered_map<uint32_t, uint32_t> cache;
  return cache;
}

LogoTextureScope& ThisThreadLogoTextureScope() {
  thread_local LogoTextureScope scope;
  return scope;
}

}  // namespace mods
