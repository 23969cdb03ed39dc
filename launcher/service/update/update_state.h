// The self-update's shared state for the whole process: the state and the
// progress are atomic cells read without a lock; the message, the versions,
// the release list and the install folder are guarded by the update mutex.
#pragma once
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "launcher/service/update/release_manifest.h"
#include "launcher/service/update/self_update.h"

// Under the update mutex, replaces the message and stores the state.
void SetUpdateStatus(UpdateState state, const std::string& message);
void SetUpdateProgress(float progress);

// What a worker works on, copied under the update mutex.
struct UpdateSnapshot {
  std::string current_version;
  std::string new_version;
  std::vector<ReleaseFile> files;
  std::filesystem::path install_folder;
};
UpdateSnapshot TakeUpdateSnapshot();

// The update mutex and the values it guards, for the check and the download.
std::mutex& UpdateMutex();
struct UpdateShared {
  std::string message;
  std::string current_version;
  std::string new_version;
  std::vector<ReleaseFile> files;
  std::filesystem::path install_folder;
};
// Only with UpdateMutex() held.
UpdateShared& LockedUpdateShared();
// Stores the state; the caller holds UpdateMutex().
void StoreUpdateStateLocked(UpdateState state, const std::string& message);
