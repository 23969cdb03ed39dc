// The kit and the build worker that makes each game's code folder: one
// worker thread builds one game at a time, in the order they were queued.
#pragma once
#include <atomic>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "launcher/shell/build/build_host.h"

// A game's build as the cards show it. Never queued: all cleared.
struct BuildStatus {
  bool busy = false;     // queued or running
  bool waiting = false;  // queued, not started
  float progress = 0;    // 0 to 1, as the tool reports it
  std::string text;      // what the build is doing
  std::string error;     // why the last build failed; empty otherwise
};

class BuildQueue : public BuildHost {
 public:
  BuildQueue() = default;
  ~BuildQueue();  // stops the worker when it still runs
  BuildQueue(const BuildQueue&) = delete;
  BuildQueue& operator=(const BuildQueue&) = delete;

  // Remembers the base folder, reads the kit's header and, when the whole
  // header could be read, starts the worker. Called once.
  void LoadKit(const std::filesystem::path& base_folder);
  bool NeedsBuild(const std::string& game_id, const std::filesystem::path& game_folder) const;
  void QueueBuild(const std::string& game_id);
  BuildStatus GetBuildStatus(const std::string& game_id) const;
  void SetBuildStatus(const std::string& game_id, bool busy, float progress, const std::string& text,
                      const std::string& error) override;
  // The most recently built game (last in, first out).
  std::optional<std::string> TakeBuiltGame();
  // Ends a running build and the worker, and returns after the worker ended.
  void StopBuilds();

  // For the build run (on the worker).
  const std::filesystem::path& base_folder() const override { return base_folder_; }
  uint64_t payload_offset() const override { return payload_offset_; }
  std::optional<std::string> KitId(const std::string& game_id) const override;
  const std::atomic<bool>& stop_flag() const override { return stop_; }
  bool worker_started() const { return worker_.joinable(); }
  void RecordRunningTool(void* job, void* process) override;
  void ClearRunningTool() override;
  void AddBuiltGame(const std::string& game_id) override;

 private:
  void Worker();
  // BuildGame behind a catch, so that a failure nobody expected ends only
  // that build.
  void BuildCaught(const std::string& game_id);

  std::filesystem::path base_folder_;
  std::map<std::string, std::string> kit_ids_;
  uint64_t payload_offset_ = 0;

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::string> queue_;
  std::map<std::string, BuildStatus> status_;
  std::vector<std::string> built_;
  void* running_job_ = nullptr;
  void* running_process_ = nullptr;
  std::atomic<bool> stop_{false};
  std::thread worker_;
};

// The launcher's one build queue.
BuildQueue& Builds();

void LoadKit(const std::filesystem::path& base_folder);
bool NeedsBuild(const std::string& game_id, const std::filesystem::path& game_folder);
void QueueBuild(const std::string& game_id);
BuildStatus GetBuildStatus(const std::string& game_id);
std::optional<std::string> TakeBuiltGame();
void StopBuilds();

