// A message that can repeat every frame carries one of these: every
// occurrence is counted, and the message is written only while the count
// before this one was below the message's limit.
#pragma once
#include <atomic>
#include <cstdint>

namespace mods {

class RateLimitedCounter {
 public:
  constexpr RateLimitedCounter() = default;
  // Counts one occurrence; true when it may be written.
  bool Allow(uint64_t limit) { return count_.fetch_add(1, std::memory_order_relaxed) < limit; }
  uint64_t count() const { return count_.load(std::memory_order_relaxed); }

 private:
  std::atomic<uint64_t> count_{0};
};

}  // namespace mods
