// The presence worker: a heartbeat to the relay at start, every 90 s and at
// each change of game, and the per-game player counts of the last answer.
#include "launcher/service/presence.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <random>
#include <thread>

#include "launcher/online/relay/relay_request.h"
#include "launcher/service/presence_message.h"

namespace {

constexpr auto kHeartbeatInterval = std::chrono::seconds(90);

std::mutex g_mutex;
std::condition_variable g_changed_signal;
std::string g_current;
bool g_changed = false;
std::map<std::string, int32_t> g_counts;

// Made afresh each run and kept in memory only.
std::string MakePresenceId() {
  std::random_device random;
  uint32_t values[4];
  for (uint32_t& v : values) v = static_cast<uint32_t>(random());
  return PresenceIdText(values);
}

std::map<std::string, int32_t> Heartbeat(const std::string& id, const std::string& game) {
  std::string answer;
  const uint32_t status = RelayRequest("POST", "/online", PresenceBody(id, game), &answer, "", kRelayAnswerCap);
  if (status != 200) return {};
  return ReadOnlineCounts(answer);
}

[[noreturn]] void PresenceThread() {
  std::string id;
  try {
    id = MakePresenceId();
  } catch (...) {
    // No random source: an id from the clock still tells runs apart.
    const auto now = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    const uint32_t values[4] = {static_cast<uint32_t>(now >> 32), static_cast<uint32_t>(now), 0, 0};
    id = PresenceIdText(values);
  }
  for (;;) {
    std::string game;
    {
      std::lock_guard<std::mutex> lock(g_mutex);
      g_changed = false;
      game = g_current;
    }
    std::map<std::string, int32_t> counts;
    // A failure here must not end the launcher: the counts go unknown.
    try {
      counts = Heartbeat(id, game);
    } catch (...) {
      counts.clear();
    }
    std::unique_lock<std::mutex> lock(g_mutex);
    g_counts.swap(counts);
    g_changed_signal.wait_until(lock, std::chrono::steady_clock::now() + kHeartbeatInterval,
                                [] { return g_changed; });
  }
}

}  // namespace

void StartPresence() { std::thread(PresenceThread).detach(); }

void SetCurrentGame(const std::string& game_id) {
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_current = game_id;
    g_changed = true;
  }
  g_changed_signal.notify_all();
}

int OnlineCount(const std::string& game_id) {
  std::lock_guard<std::mutex> lock(g_mutex);
  auto it = g_counts.find(game_id);
  return it == g_counts.end() ? -1 : it->second;
}
