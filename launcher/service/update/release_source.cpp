/*
 * Keeps the release address and key in two globals that start from the build's macros; one mutex
 * guards them, and the getters return copies, so a text already handed out survives a later
 * change.
 */
#include "launcher/service/update/release_source.h"

#include <mutex>

#ifndef GV_RELEASE_BASE
#define GV_RELEASE_BASE "https://releases.galvoran.invalid/galvoran/launcher"
#endif
#ifndef GV_RELEASE_KEY
#define GV_RELEASE_KEY ""
#endif

namespace {
std::mutex g_mutex;
std::string g_base = GV_RELEASE_BASE;
std::string g_key = GV_RELEASE_KEY;
}  // namespace

std::string ReleaseBase() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_base;
}

std::string ReleaseKey() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_key;
}

void SetReleaseSourceForTests(const std::string& base, const std::string& key_base64) {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (!base.empty()) g_base = base;
  if (!key_base64.empty()) g_key = key_base64;
}
