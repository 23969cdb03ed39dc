/*
 * Holds the counters in function-local statics handed out by reference; TakeDrawCycles copies the
 * period's totals, then zeroes them.
 */
#include "gpu/draw/draw_counters.h"

FrameCounters& RunCounters() {
  static FrameCounters counters;
  return counters;
}

DrawCycles& PeriodDrawCycles() {
  static DrawCycles cycles;
  return cycles;
}

DrawCycles TakeDrawCycles() {
  DrawCycles& cycles = PeriodDrawCycles();
  const DrawCycles taken = cycles;
  cycles = DrawCycles{};
  return taken;
}
