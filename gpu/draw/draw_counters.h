// Whole-run counters of the frame-end summary, counted by draw execution and
// by frame end.
#pragma once
#include <cstdint>

struct FrameCounters {
  uint64_t frames_ended = 0, draws = 0, internal_draws = 0, resolves = 0, skipped = 0;
};
FrameCounters& RunCounters();
