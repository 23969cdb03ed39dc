// What one build asks of the queue that runs it: the kit's place, the stop
// flag, the running tool's record and the status it reports. The build run
// sees the queue only through this, so the run never depends on the queue.
#pragma once
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

class BuildHost {
 public:
  virtual ~BuildHost() = default;
  virtual const std::filesystem::path& base_folder() const = 0;
  virtual uint64_t payload_offset() const = 0;
  virtual std::optional<std::string> KitId(const std::string& game_id) const = 0;
  virtual const std::atomic<bool>& stop_flag() const = 0;
  // Records the running tool and the job that holds it and its children;
  // when the stop flag is already set they are ended at once.
  virtual void RecordRunningTool(void* job, void* process) = 0;
  virtual void ClearRunningTool() = 0;
  virtual void SetBuildStatus(const std::string& game_id, bool busy, float progress, const std::string& text,
                              const std::string& error) = 0;
  virtual void AddBuiltGame(const std::string& game_id) = 0;
};
