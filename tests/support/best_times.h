// The best (shortest) time of each named run of a benchmark, for benchmarks
// that time an operation and the plain one it stands in for in the same run.
#pragma once
#include <chrono>
#include <map>
#include <string>

namespace testkit {

class BestTimes {
 public:
  // Records the time since `start` under `name` when it beats the best so far.
  void Record(const std::string& name, std::chrono::steady_clock::time_point start) {
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    auto found = seconds_.find(name);
    if (found == seconds_.end() || s < found->second) seconds_[name] = s;
  }
  // Seconds; 0 when nothing was recorded.
  double Best(const std::string& name) const {
    auto found = seconds_.find(name);
    return found == seconds_.end() ? 0 : found->second;
  }

 private:
  std::map<std::string, double> seconds_;
};

}  // namespace testkit
