/*
 * Holds the update status that workers write and other threads poll; readers get copies taken
 * under the mutex, so a list can't change while they walk it.
 */
#include "launcher/service/update/update_state.h"

#include <atomic>

namespace {
std::mutex g_mutex;
std::atomic<int> g_state{0};
std::atomic<float> g_progress{0};
UpdateShared g_shared;
}  // namespace

std::mutex& UpdateMutex() { return g_mutex; }
UpdateShared& LockedUpdateShared() { return g_shared; }

void StoreUpdateStateLocked(UpdateState state, const std::string& message) {
  g_shared.message = message;
  g_state.store(static_cast<int>(state));
}

// The mutex isn't recursive: code that already holds UpdateMutex() must call
// StoreUpdateStateLocked instead, or it deadlocks here. TakeUpdateSnapshot and UpdateMessage lock
// it too.
void SetUpdateStatus(UpdateState state, const std::string& message) {
  std::lock_guard<std::mutex> lock(g_mutex);
  StoreUpdateStateLocked(state, message);
}

void SetUpdateProgress(float progress) { g_progress.store(progress); }

UpdateSnapshot TakeUpdateSnapshot() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return {g_shared.current_version, g_shared.new_version, g_shared.files, g_shared.install_folder};
}

UpdateState CurrentUpdateState() { return static_cast<UpdateState>(g_state.load()); }

std::string UpdateMessage() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_shared.message;
}

float UpdateProgress() { return g_progress.load(); }
