// The disc status as the Addons' observer sees it, for the Addons tests:
// one line per SetDiscStatus ("3 0.1", "1 0.0 Couldn't use it: ...").
#pragma once
#include <cstdio>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "launcher/addons/state/addons_state.h"
#include "launcher/addons/state/test_support/addons_folders.h"

namespace testkit {

class StatusLog {
 public:
  // `also` runs on the status's thread after the line is kept.
  explicit StatusLog(std::function<void(int kind, const addons::Disc& row)> also = {}) : also_(std::move(also)) {
    addons::SetStatusObserver([this](int kind, const addons::Disc& row) {
      char line[32];
      std::snprintf(line, sizeof line, "%d %.1f", kind, double(row.progress));
      {
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.push_back(row.message.empty() ? std::string(line) : std::string(line) + " " + row.message);
      }
      if (also_) also_(kind, row);
    });
  }
  ~StatusLog() { addons::SetStatusObserver({}); }
  StatusLog(const StatusLog&) = delete;
  StatusLog& operator=(const StatusLog&) = delete;

  std::vector<std::string> lines() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
  }
  void clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.clear();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
  std::function<void(int, const addons::Disc&)> also_;
};

}  // namespace testkit
