#include "launcher/service/presence.h"

#include <mutex>

// Until the heartbeat is built the current game is only kept here and the
// player counts stay unknown.
namespace {
std::mutex g_mutex;
std::string g_current;
}  // namespace

void StartPresence() {}

void SetCurrentGame(const std::string& game_id) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_current = game_id;
}

int OnlineCount(const std::string&) { return -1; }
