/*
 * Plain arithmetic without state, which the client thread's loop uses to plan each period.
 */
#include "audio/render_driver/render_driver_pacing.h"

int RenderCallsThisPeriod(bool output_running, uint32_t queued) {
  if (queued >= kQueueCeiling) return 0;
  return output_running && queued < kQueueFloor ? 2 : 1;
}

int64_t NextRenderDeadline(int64_t deadline, int64_t now) {
  deadline += kRenderPeriodNs;
  // Exactly 100 ms late still keeps the old schedule; one nanosecond more drops it.
  if (now > deadline && now - deadline > kResyncLateNs) return now;
  return deadline;
}

uint32_t SleepMillisecondsFor(int64_t ahead_ns) {
  if (ahead_ns <= 0) return 0;
  return static_cast<uint32_t>((ahead_ns + 999999) / 1000000);
}
