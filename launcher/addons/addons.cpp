#include "launcher/addons/addons.h"

#include <mutex>

// Until the Addons builders are built the manager is idle: it keeps its
// folders, its flags and the queue of given disc images, and makes nothing.
namespace addons {
namespace {
std::mutex g_mutex;
std::filesystem::path g_base;
std::filesystem::path g_game;
std::vector<Disc> g_discs;
std::vector<std::filesystem::path> g_queue;
bool g_paused = false;
bool g_rescan = false;

Disc MakeDisc(const char* title, const char* platform) {
  Disc d;
  d.title = title;
  d.platform = platform;
  return d;
}
}  // namespace

void Start(const std::filesystem::path& base_folder, const std::filesystem::path& game_folder) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_base = base_folder;
  g_game = game_folder;
  g_discs = {MakeDisc("VOSK Zevezira 12", "Xbox 360"), MakeDisc("VOSK Zevezira 13", "Xbox 360"),
             MakeDisc("VOSK Zevezira 07", "PlayStation 2"), MakeDisc("Dravik KRL 09", "Xbox 360")};
  g_rescan = true;
}

void Stop() {}

void SetGameDir(const std::filesystem::path& game_folder) {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (game_folder == g_game) return;
  g_game = game_folder;
  g_rescan = true;
}

void SetPaused(bool paused) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_paused = paused;
}

void Rescan() {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_rescan = true;
}

void UseIso(const std::filesystem::path& image) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_queue.push_back(image);
}

bool IsAddonsDisc(const std::filesystem::path&) { return false; }

std::vector<Disc> Discs() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_discs;
}

std::vector<AdditionState> ListAdditions() { return {}; }
void SwitchAddition(int, bool) {}
std::string Message() { return {}; }

}  // namespace addons
