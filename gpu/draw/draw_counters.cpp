#include "gpu/draw/draw_counters.h"

FrameCounters& RunCounters() {
  static FrameCounters counters;
  return counters;
}
