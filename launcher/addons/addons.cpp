/*
 * Steers the single Addons worker from outside: calls change the shared State under its mutex and
 * wake the worker, which does the work on its own thread. Start instead fills the State before the
 * thread exists, so it needs no wake. Stop raises its flag first and joins afterwards.
 */
#include "launcher/addons/addons.h"

#include <stdexcept>
#include <thread>

#include "launcher/addons/state/catalogue.h"

namespace addons {
namespace {

// Touched only by Start and Stop, on the launcher's UI thread.
std::thread& WorkerThread() {
  // Destroying a joinable std::thread ends the program, so Stop has to join it before static
  // objects go.
  static std::thread thread;
  return thread;
}

// Sets a flag or queues under the lock, then wakes the worker.
template <typename Change>
void ChangeAndWake(Change&& change) {
  State& state = TheState();
  bool wake = false;
  {
    std::lock_guard<std::mutex> lock(state.mutex);
    wake = change(state);
  }
  // Notified after the lock is released, so the woken worker needn't block on it at once.
  if (wake) state.wake.notify_all();
}

}  // namespace

void Start(const std::filesystem::path& base_folder, const std::filesystem::path& game_folder) {
  std::thread& worker = WorkerThread();
  if (worker.joinable()) return;
  State& state = TheState();
  {
    std::lock_guard<std::mutex> lock(state.mutex);
    state.base = base_folder;
    state.game = game_folder;
    state.discs = FreshDiscs();
    if (!game_folder.empty()) {
      for (int kind = 0; kind < kDiscKindCount; ++kind) state.discs[size_t(kind)].made = IsMadeIn(game_folder, kind);
    }
    state.queue.clear();
    state.message.clear();
    state.stop = false;
    state.rescan = true;
  }
  worker = std::thread(&Worker);
}

void Stop() {
  std::thread& worker = WorkerThread();
  ChangeAndWake([](State& state) {
    state.stop = true;
    return true;
  });
  // Nothing to join before the first Start or after a completed Stop.
  if (!worker.joinable()) return;
  if (worker.get_id() == std::this_thread::get_id()) {
    // The thread stays joinable, so a Stop from another thread must still join it.
    throw std::logic_error("the Addons worker can't wait for itself to end");
  }
  worker.join();
}

void SetGameDir(const std::filesystem::path& game_folder) {
  ChangeAndWake([&](State& state) {
    if (game_folder == state.game) return false;
    state.game = game_folder;
    state.rescan = true;
    return true;
  });
}

void SetPaused(bool paused) {
  ChangeAndWake([&](State& state) {
    state.paused = paused;
    return true;
  });
}

void Rescan() {
  ChangeAndWake([](State& state) {
    state.rescan = true;
    return true;
  });
}

void UseIso(const std::filesystem::path& image) {
  ChangeAndWake([&](State& state) {
    state.queue.push_back(image);
    return true;
  });
}

}  // namespace addons
