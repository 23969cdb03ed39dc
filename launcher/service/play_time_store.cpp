#include "launcher/service/play_time_store.h"

#include <map>
#include <mutex>

// Until playtime.txt is built the totals are kept for the session only.
namespace {
std::mutex g_mutex;
std::map<std::string, double> g_seconds;
}  // namespace

void AddPlayTime(const std::string& game_id, double seconds) {
  if (!(seconds > 0)) return;
  std::lock_guard<std::mutex> lock(g_mutex);
  g_seconds[game_id] += seconds;
}

int PlayMinutes(const std::string& game_id) {
  std::lock_guard<std::mutex> lock(g_mutex);
  auto it = g_seconds.find(game_id);
  return it == g_seconds.end() ? 0 : static_cast<int>(it->second / 60);
}
