// The two service threads that stand in for the console's GPU front end:
// "gpu" feeds each new stretch of the ring to the command processor, and
// "vblank" calls the game's graphics interrupt callback at the vblank rate.
#pragma once
#include <cstdint>

#include "runtime/binding/ppc_context.h"

// Starts "gpu" and then "vblank", once per process; later calls return.
void StartGpuThreads();

[[noreturn]] void GpuThread(PPCContext& context);
[[noreturn]] void VblankThread(PPCContext& context);

// One poll of the "gpu" thread: executes the ring from the read pointer to
// the write pointer and publishes the new read pointer. False when there was
// nothing to do (no ring, or the write pointer equals the read pointer).
bool PollGpuRing(PPCContext& context);

// The vblank frequency in Hz, computed once per process.
int VblankRate();
// The rule behind it: VOSK_VBLANK (clamped to 10..1000) when set, otherwise
// 60 for VOSK_FRAMERATE 30 and 120 else; *logged tells whether the rate is
// one that the vblank line reports.
int ComputeVblankRate(const char* vblank, const char* framerate, bool* logged);

// The vblank thread's schedule: the next deadline after `now`, one period
// on from the last one, or `now` itself after the thread fell more than
// 100 ms behind (missed ticks are not made up).
class VblankSchedule {
 public:
  VblankSchedule(int64_t start_ns, int rate_hz)
      : deadline_(start_ns), period_ns_(int64_t{1000000 / rate_hz} * 1000) {}
  int64_t Next(int64_t now_ns) {
    deadline_ += period_ns_;
    if (now_ns - deadline_ > 100000000) deadline_ = now_ns;
    return deadline_;
  }
  int64_t period_ns() const { return period_ns_; }

 private:
  int64_t deadline_;
  int64_t period_ns_;
};
