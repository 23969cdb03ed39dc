/*
 * Checks for a newer release and publishes the outcome as a state with a message. StartUpdateCheck
 * records the installed version, sets Checking and starts a detached worker. The worker fetches
 * the manifest and its signature, verifies the raw bytes and only then parses them, so unverified
 * text never reaches the parser. The results go into the shared data under UpdateMutex, together
 * with the decision whether they are newer.
 */
#include "launcher/service/update/self_update.h"

#include <fstream>
#include <thread>

#include "launcher/service/update/release_fetch.h"
#include "launcher/service/update/release_manifest.h"
#include "launcher/service/update/release_signature.h"
#include "launcher/service/update/release_source.h"
#include "launcher/service/update/update_state.h"

namespace {

// A manifest is a few lines per file; anything near this is not one.
constexpr uint64_t kManifestMaxBytes = 1 << 20;
// A longer answer is cut at 65 bytes and then fails the length check in VerifyReleaseSignature.
constexpr uint64_t kSignatureBytes = 64;

const char kOffline[] = "Couldn't check for updates (offline?).";

// The caller must hold UpdateMutex and have filled in both versions. A manifest without a version
// leaves the launcher up to date.
void Decide(UpdateShared& shared) {
  const std::string& current = shared.current_version;
  const std::string& fresh = shared.new_version;
  bool newer = false;
  if (fresh.empty()) {
    newer = false;
  } else if (current == "dev") {
    newer = fresh != "dev";
  } else {
    newer = IsNewerVersion(fresh, current);
  }
  if (newer) {
    StoreUpdateStateLocked(UpdateState::Available, "Version " + fresh + " is available.");
  } else {
    StoreUpdateStateLocked(UpdateState::Current, "Up to date (version " + current + ").");
  }
}

}  // namespace

std::string ReadVersion(const std::filesystem::path& install_folder) {
  std::ifstream in(install_folder / L"version.txt", std::ios::binary);
  std::string line;
  if (!in || !std::getline(in, line)) return "dev";
  // Binary mode keeps the carriage return of a CRLF line, so it is stripped here with trailing
  // blanks.
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) {
    line.pop_back();
  }
  // The version names the backup folder of an install: one that can't be a
  // plain folder name counts as a development copy.
  if (line.empty() || !IsSafeReleaseName(line)) return "dev";
  return line;
}

void StartUpdateCheck(const std::filesystem::path& install_folder) {
  const UpdateState state = CurrentUpdateState();
  // This test and the later change to Checking are not under one lock; they hold together because
  // calls come from a single thread.
  if (state == UpdateState::Checking || state == UpdateState::Downloading) return;
  // Read before locking, so that disk access doesn't keep others waiting for the mutex.
  const std::string version = ReadVersion(install_folder);
  std::lock_guard<std::mutex> lock(UpdateMutex());
  UpdateShared& shared = LockedUpdateShared();
  shared.install_folder = install_folder;
  shared.current_version = version;
  if (version == "dev") {
    StoreUpdateStateLocked(UpdateState::Current, "Development copy: updates are off.");
    return;
  }
  // Set before the thread starts, so a call right after this one sees Checking and starts no
  // second worker.
  StoreUpdateStateLocked(UpdateState::Checking, "Checking for updates...");
  std::thread(UpdateCheckThread).detach();
}

void UpdateCheckThread() {
  std::vector<uint8_t> manifest;
  const int manifest_result = FetchReleaseFile("", "manifest.txt", &manifest, nullptr, 0, kManifestMaxBytes);
  // A 404 is a real answer, a host without releases, and so not a failure. The other statuses, and
  // 0 for no answer, are reported as offline.
  if (manifest_result == 404) {
    SetUpdateStatus(UpdateState::Current, "No releases yet.");
    return;
  }
  if (manifest_result != 200) {
    SetUpdateStatus(UpdateState::Failed, kOffline);
    return;
  }
  std::vector<uint8_t> signature;
  if (FetchReleaseFile("", "manifest.txt.sig", &signature, nullptr, 0, kSignatureBytes) != 200) {
    SetUpdateStatus(UpdateState::Failed, kOffline);
    return;
  }
  // A manifest past the cap was cut there and is not trusted, signed or not.
  if (manifest.size() > kManifestMaxBytes ||
      !VerifyReleaseSignature(manifest, signature, ReleaseKey())) {
    SetUpdateStatus(UpdateState::Rejected, "The update didn't pass its signature check, so it was ignored.");
    return;
  }
  ReleaseManifest parsed;
  if (!ParseReleaseManifest(std::string_view(reinterpret_cast<const char*>(manifest.data()), manifest.size()),
                            &parsed)) {
    SetUpdateStatus(UpdateState::Failed, "The update's file list is damaged.");
    return;
  }
  // Taken only after the slow fetching is done, and held through Decide, so a reader under the
  // mutex never sees the new version with the old file list.
  std::lock_guard<std::mutex> lock(UpdateMutex());
  UpdateShared& shared = LockedUpdateShared();
  shared.new_version = parsed.version;
  shared.files = std::move(parsed.files);
  Decide(shared);
}

