// What the output counts about the blocks it gets: a window of 935 blocks
// (4.99 s) whose figures go into one log line, the arrival times of the last
// 8 blocks and the holes (a silent block right after an audible one).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

constexpr uint32_t kStatisticsBlocks = 935;
constexpr uint32_t kHoleLinesPerWindow = 8;
constexpr float kHoleLevel = 0.005f;

struct WindowStatistics {
  float peak_level = 0;
  uint32_t queued_min = 0xFFFFFFFF;
  uint32_t queued_max = 0;
  uint32_t ran_dry = 0;
  int64_t longest_wait_ns = 0;
  uint32_t dropped = 0;
  uint32_t holes = 0;
};

class OutputStatistics {
 public:
  // Every block that arrives, queued or not: the wait since the previous
  // one, the queue's low and high marks and whether it had run dry.
  void NoteArrival(uint32_t queued, int64_t now_ns);
  void NoteDropped() { ++window_.dropped; }
  // A block that was converted: its arrival time and the hole check. When a
  // hole is to be logged, answers its line ("audio: hole at frame ...");
  // otherwise an empty text. `frames_submitted` is the count before this block.
  std::string NoteConverted(float block_peak, int64_t now_ns, uint32_t frames_submitted,
                            uint32_t queued);
  // After a block was queued (`frames_submitted` counts it): at every 935th
  // block answers the window's line and starts a new window.
  std::string NoteSubmitted(uint32_t frames_submitted);

  // The window's peak level, raised during conversion.
  float& peak_level() { return window_.peak_level; }
  const WindowStatistics& window() const { return window_; }
  float previous_block_peak() const { return previous_block_peak_; }

 private:
  // " %.1f" for each of the 7 gaps between the last 8 arrivals, oldest
  // first; empty before 8 arrivals.
  std::string ArrivalGaps() const;

  WindowStatistics window_;
  int64_t previous_arrival_ns_ = 0;  // 0: no block yet
  int64_t arrivals_ns_[8] = {};
  uint32_t arrival_count_ = 0;
  float previous_block_peak_ = 0;
};
