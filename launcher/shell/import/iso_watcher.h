// The disc-image watcher: one worker thread that scans "ISOs GO HERE" and
// takes images chosen by the user, identifies each one and copies the
// disc's files into the game's folder. Its shared state is guarded by one
// mutex; no accessor waits for an import.
#pragma once
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "launcher/shell/import/disc_watcher.h"

namespace iso {
class XboxImage;
}

class IsoWatcher {
 public:
  // Whether an image is one of the discs the Addons are made from (those
  // are left alone without a message).
  using AddonsDiscTest = bool (*)(const std::filesystem::path& image);

  explicit IsoWatcher(AddonsDiscTest is_addons_disc);
  ~IsoWatcher();  // stops the thread
  IsoWatcher(const IsoWatcher&) = delete;
  IsoWatcher& operator=(const IsoWatcher&) = delete;

  void SetWanted(const std::string& game_id, bool wanted);
  // Makes "ISOs GO HERE" with its "READ ME.txt", asks for a first scan and
  // starts the thread. Called once.
  void Start(const std::filesystem::path& base_folder);
  void Stop();
  void Rescan();
  void ImportChosen(const std::filesystem::path& image);
  std::optional<std::string> TakeImported();
  std::string Message();
  ImportStatus Status(const std::string& game_id);
  bool Busy();
  // How many requests (a chosen image, a scan) the thread has finished.
  int Handled();

  // How long the final rename is retried while something holds game.part.
  void SetRenameRetry(int delay_ms, int tries) {
    rename_delay_ms_ = delay_ms;
    rename_tries_ = tries;
  }

 private:
  void Run();
  void Scan();
  void ImportGameIso(const std::filesystem::path& image, bool chosen);
  // ImportGameIso behind a catch: an unexpected failure (no memory, say)
  // fails that import with a message instead of ending the launcher.
  void ImportCaught(const std::filesystem::path& image, bool chosen);
  // The copy into part; an empty result is success (or a stop).
  std::string CopyFiles(iso::XboxImage& image, const std::filesystem::path& part,
                        const std::string& game_id, uint64_t total);
  void SetImportStatus(const std::string& game_id, bool busy, float progress,
                       const std::string& text);
  void SetMessage(const std::string& text);

  const AddonsDiscTest is_addons_disc_;
  int rename_delay_ms_ = 250;
  int rename_tries_ = 120;

  std::mutex mutex_;
  std::condition_variable wake_;
  std::filesystem::path base_folder_;
  std::filesystem::path chosen_;
  std::string message_;
  std::set<std::string> wanted_;
  std::map<std::string, ImportStatus> status_;
  std::vector<std::string> imported_;
  bool rescan_ = false;
  bool busy_ = false;
  int handled_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};
