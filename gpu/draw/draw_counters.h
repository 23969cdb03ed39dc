// Whole-run counters of the frame-end summary, counted by draw execution and
// by frame end; and the draw statistics of the periodic report.
#pragma once
#include <x86intrin.h>

#include <cstdint>

struct FrameCounters {
  uint64_t frames_ended = 0, draws = 0, internal_draws = 0, resolves = 0, skipped = 0;
};
FrameCounters& RunCounters();

// Since the periodic report last took them: processor cycles (time-stamp
// counter) spent in the whole of each draw packet and in its phases, the
// draw packets executed and the bytes of vertex data uploaded.
struct DrawCycles {
  uint64_t draws = 0, indices = 0, vertex_upload = 0, textures = 0, constants = 0, recording = 0, resolves = 0;
  uint64_t draw_count = 0, vertex_bytes = 0;
};
DrawCycles& PeriodDrawCycles();
// The statistics so far; they start again from zero.
DrawCycles TakeDrawCycles();

// Adds the cycles from its making to its end to one phase's total.
class PhaseCycles {
 public:
  explicit PhaseCycles(uint64_t& total) : total_(total), start_(__rdtsc()) {}
  ~PhaseCycles() { total_ += __rdtsc() - start_; }
  PhaseCycles(const PhaseCycles&) = delete;
  PhaseCycles& operator=(const PhaseCycles&) = delete;

 private:
  uint64_t& total_;
  uint64_t start_;
};
