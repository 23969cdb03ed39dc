/*
 * Keeps running figures about arriving blocks and turns them into log lines for holes and for
 * whole windows. A block passes NoteArrival, then NoteConverted and NoteSubmitted unless it is
 * dropped. Only the window starts afresh; arrival times and the previous peak carry on. Nothing
 * here locks, so callers must take turns.
 */
#include "audio/output/output_statistics.h"

#include <cstdio>

void OutputStatistics::NoteArrival(uint32_t queued, int64_t now_ns) {
  if (previous_arrival_ns_ != 0 && now_ns - previous_arrival_ns_ > window_.longest_wait_ns) {
    window_.longest_wait_ns = now_ns - previous_arrival_ns_;
  }
  if (queued == 0) ++window_.ran_dry;
  if (queued < window_.queued_min) window_.queued_min = queued;
  if (queued > window_.queued_max) window_.queued_max = queued;
  previous_arrival_ns_ = now_ns;
}

std::string OutputStatistics::ArrivalGaps() const {
  if (arrival_count_ < 8) return {};
  char text[128];
  size_t used = 0;
  text[0] = 0;
  // Starts at the oldest of the eight kept arrivals. snprintf answers the untruncated length, so
  // used can pass the buffer's end; the loop must stop then, before the remaining size wraps.
  for (uint32_t k = arrival_count_ - 8; k + 1 < arrival_count_ && used < sizeof text; ++k) {
    const int64_t gap = arrivals_ns_[(k + 1) % 8] - arrivals_ns_[k % 8];
    const int n = std::snprintf(text + used, sizeof text - used, " %.1f", gap / 1000000.0);
    if (n < 0) break;
    used += static_cast<size_t>(n);
  }
  return text;
}

std::string OutputStatistics::NoteConverted(float block_peak, int64_t now_ns,
                                            uint32_t frames_submitted, uint32_t queued) {
  arrivals_ns_[arrival_count_ % 8] = now_ns;
  ++arrival_count_;
  std::string line;
  if (block_peak == 0 && previous_block_peak_ > kHoleLevel) {
    ++window_.holes;
    if (window_.holes <= kHoleLinesPerWindow) {
      char text[256];
      std::snprintf(text, sizeof text,
                    "audio: hole at frame %u after level %.3f, %u queued; ms between frames:%s",
                    frames_submitted, previous_block_peak_, queued, ArrivalGaps().c_str());
      line = text;
    }
  }
  // Silence is stored too, so a long silent stretch counts as one hole.
  previous_block_peak_ = block_peak;
  return line;
}

std::string OutputStatistics::NoteSubmitted(uint32_t frames_submitted) {
  // 0 would pass as a full window, so the caller counts the block first.
  if (frames_submitted % kStatisticsBlocks != 0) return {};
  char text[256];
  std::snprintf(text, sizeof text,
                "audio: %u frames submitted; in the last 5 s: peak level %.3f, %u-%u queued, ran "
                "dry %u times, longest wait %.1f ms, %u dropped, %u holes",
                frames_submitted, window_.peak_level, window_.queued_min, window_.queued_max,
                window_.ran_dry, window_.longest_wait_ns / 1000000.0, window_.dropped,
                window_.holes);
  window_ = WindowStatistics{};
  return text;
}
