// The Addons state set to folders for a test, without a worker.
#pragma once
#include <filesystem>
#include <mutex>

#include "launcher/addons/state/addons_state.h"

namespace testkit {

// The folders and a fresh disc table and message, as Start leaves them.
inline void UseAddonsFolders(const std::filesystem::path& base, const std::filesystem::path& game) {
  addons::State& state = addons::TheState();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.base = base;
  state.game = game;
  state.discs = addons::FreshDiscs();
  state.message.clear();
  state.queue.clear();
}

}  // namespace testkit
