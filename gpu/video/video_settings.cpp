/*
 * Turns setting texts into values, with defaults for what does not parse, and decides per frame
 * whether adaptive vsync waits for the screen. AdaptiveVsyncStep keeps its state in the caller's
 * struct, so a fresh struct starts over.
 */
#include "gpu/video/video_settings.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

VsyncMode ParseVsyncMode(const char* text) {
  if (text == nullptr) return VsyncMode::Off;
  if (std::strcmp(text, "1") == 0 || std::strcmp(text, "on") == 0) return VsyncMode::On;
  if (std::strcmp(text, "adaptive") == 0) return VsyncMode::Adaptive;
  return VsyncMode::Off;
}

const char* VsyncModeName(VsyncMode mode) {
  switch (mode) {
    case VsyncMode::On: return "on";
    case VsyncMode::Adaptive: return "adaptive";
    default: return "off";
  }
}

double ParseFrameIntervalMs(const char* text) {
  if (text != nullptr && *text != '\0') {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end != text && value == 30) return 1000.0 / 30.0;
  }
  return 1000.0 / 60.0;
}

void ParseWindowSize(const char* text, int* width, int* height) {
  if (text == nullptr) return;
  int w = 0, h = 0;
  const int got = std::sscanf(text, "%dx%d", &w, &h);
  if (got >= 1) *width = w;
  if (got >= 2) *height = h;
}

bool AdaptiveVsyncStep(AdaptiveVsync& s, int64_t now_ns, uint32_t screen_hz, double frame_interval_ms) {
  if (!s.started) {
    s.started = true;
    s.smoothed_ms = frame_interval_ms;
  }
  if (s.previous_ns != 0) {
    const double dt = static_cast<double>(now_ns - s.previous_ns) / 1000000.0;
    // The cap limits what one stall can do: from 16.67 ms, a 5 s gap gives 0.8 x 16.67 + 0.2 x 100
    // = 33.3 ms.
    s.smoothed_ms = 0.8 * s.smoothed_ms + 0.2 * std::min(dt, 100.0);
  }
  s.previous_ns = now_ns;
  const double refresh_ms = screen_hz != 0 ? 1000.0 / screen_hz : 0.0;
  const double target = std::max(refresh_ms, frame_interval_ms);
  // Between the two thresholds the state holds. For a 16.67 ms target that is 17.17 to 18.0 ms, so
  // times hovering there do not toggle vsync.
  if (!s.late) {
    if (s.smoothed_ms > 1.08 * target) s.late = true;
  } else if (s.smoothed_ms < 1.03 * target) {
    s.late = false;
  }
  return !s.late;
}
