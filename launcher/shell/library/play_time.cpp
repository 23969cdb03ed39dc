/*
 * Works out how many seconds of play to book from two clock readings, with each booking capped at
 * 60.
 */
#include "launcher/shell/library/play_time.h"

#include <algorithm>
#include <chrono>

double PlayTimeAtEnd(uint64_t now_ns, uint64_t mark_ns) {
  // Tested before subtracting, because the unsigned difference would wrap to a huge time.
  if (now_ns <= mark_ns) return 0;
  return std::min(static_cast<double>(now_ns - mark_ns) / 1e9, 60.0);
}

double PlayTimeDue(uint64_t now_ns, uint64_t mark_ns) {
  if (now_ns <= mark_ns) return -1;
  const double elapsed = static_cast<double>(now_ns - mark_ns) / 1e9;
  if (elapsed < 30) return -1;
  return std::min(elapsed, 60.0);
}

uint64_t MonotonicNs() {
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
}
