#include "net/net_log.h"

#include <mutex>
#include <set>

#include "runtime/log/log.h"

void LogNetOnce(const std::string& text) {
  static std::mutex mutex;
  static std::set<std::string> seen;
  // Held while logging, so a text sent by several threads at once is logged
  // exactly once and before any of them goes on.
  std::lock_guard<std::mutex> hold(mutex);
  if (!seen.insert(text).second) return;
  Log("net: %s", text.c_str());
}
