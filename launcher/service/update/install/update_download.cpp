// The download worker: fetches every release file whose installed copy
// differs into update\{version} and checks each against the manifest.
#include <windows.h>

#include <thread>

#include "launcher/service/update/release_fetch.h"
#include "launcher/service/update/release_file_digest.h"
#include "launcher/service/update/self_update.h"
#include "launcher/service/update/update_state.h"
#include "runtime/log/text_convert.h"

// The state leaves Available before the thread starts, so a later call returns at once and a
// caller can wait for Downloading to end.
void StartUpdateDownload() {
  if (CurrentUpdateState() != UpdateState::Available) return;
  SetUpdateStatus(UpdateState::Downloading, "Downloading the update...");
  SetUpdateProgress(0);
  std::thread(UpdateDownloadThread).detach();
}

void UpdateDownloadThread() {
  const UpdateSnapshot update = TakeUpdateSnapshot();
  const std::filesystem::path staging = update.install_folder / L"update" / Utf8ToWide(update.new_version);
  std::error_code ec;
  std::filesystem::create_directories(staging, ec);  // a failure shows when a file can't be written

  uint64_t total = 0;
  // Files already staged count towards the total too, because the loop below adds them to done.
  // Changed files of 23, 8 and 13 bytes give 44, so the bar stands at 23/44, about 0.52, after the
  // first.
  for (const ReleaseFile& file : update.files) {
    if (CachedFileSha256Hex(update.install_folder / Utf8ToWide(file.name)) != file.sha256) total += file.size;
  }
  uint64_t done = 0;
  auto publish = [&] { SetUpdateProgress(total == 0 ? 1.0f : float(double(done) / double(total))); };
  for (const ReleaseFile& file : update.files) {
    const std::wstring name = Utf8ToWide(file.name);
    if (CachedFileSha256Hex(update.install_folder / name) == file.sha256) continue;
    const std::filesystem::path staged = staging / name;
    // A copy staged by an earlier attempt is kept when its digest matches, so a retry fetches just
    // what is still lacking.
    if (CachedFileSha256Hex(staged) == file.sha256) {
      done += file.size;
      publish();
      continue;
    }
    SetUpdateStatus(UpdateState::Downloading, "Downloading " + file.name + "...");
    // One byte past the manifest's size is enough to know the answer is wrong.
    const int result = FetchReleaseFile(update.new_version, file.name, nullptr, &staged, file.size, file.size);
    // A 200 answer can still carry other bytes, so the digest decides.
    if (result == 200 && CachedFileSha256Hex(staged) == file.sha256) {
      done += file.size;
      publish();
      continue;
    }
    // The bad copy goes, while files staged before it stay for the next attempt.
    DeleteFileW(staged.c_str());
    SetUpdateStatus(UpdateState::Failed, result == 200
                                             ? "Downloading " + file.name + " failed (it didn't match the release)."
                                             : "Downloading " + file.name + " failed.");
    return;
  }
  // When nothing differs the loop never publishes, and this call is what sets the progress to 1.
  publish();
  SetUpdateStatus(UpdateState::Ready, "Version " + update.new_version + " is downloaded. Restart to finish.");
}
