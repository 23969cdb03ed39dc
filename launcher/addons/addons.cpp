#include "launcher/addons/addons.h"

#include "launcher/addons/state/catalogue.h"

// Until the Addons worker is built the manager is idle: it keeps its folders,
// its flags and the queue of given disc images, and makes nothing.
namespace addons {

void Start(const std::filesystem::path& base_folder, const std::filesystem::path& game_folder) {
  State& state = TheState();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.base = base_folder;
  state.game = game_folder;
  state.discs = FreshDiscs();
  if (!game_folder.empty()) {
    for (int kind = 0; kind < kDiscKindCount; ++kind) state.discs[kind].made = IsMadeIn(game_folder, kind);
  }
  state.rescan = true;
  state.wake.notify_all();
}

void Stop() {
  State& state = TheState();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.stop = true;
  state.wake.notify_all();
}

void SetGameDir(const std::filesystem::path& game_folder) {
  State& state = TheState();
  std::lock_guard<std::mutex> lock(state.mutex);
  if (game_folder == state.game) return;
  state.game = game_folder;
  state.rescan = true;
  state.wake.notify_all();
}

void SetPaused(bool paused) {
  State& state = TheState();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.paused = paused;
  state.wake.notify_all();
}

void Rescan() {
  State& state = TheState();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.rescan = true;
  state.wake.notify_all();
}

void UseIso(const std::filesystem::path& image) {
  State& state = TheState();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.queue.push_back(image);
  state.wake.notify_all();
}

}  // namespace addons
