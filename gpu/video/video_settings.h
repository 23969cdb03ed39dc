// The video settings read once at device creation, and the adaptive vsync
// step. Pure functions of their inputs; no Windows calls.
#pragma once
#include <cstdint>

enum class VsyncMode : uint32_t { Off = 0, On = 1, Adaptive = 2 };

// VOSK_VSYNC (null = unset): exactly "1" or "on" is on, exactly "adaptive"
// is adaptive, anything else off.
VsyncMode ParseVsyncMode(const char* text);
const char* VsyncModeName(VsyncMode mode);  // "on", "adaptive", "off"
// VOSK_FRAMERATE (null = unset): a decimal integer equal to 30 gives
// 1000/30 ms, anything else 1000/60.
double ParseFrameIntervalMs(const char* text);
// VOSK_WINDOW "%dx%d": each number that parses replaces its default.
void ParseWindowSize(const char* text, int* width, int* height);

// Adaptive vsync: the frame time smoothed over presents decides whether to
// wait for the screen. Vsync drops when the smoothed time passes 1.08 x the
// target and returns below 1.03 x.
struct AdaptiveVsync {
  double smoothed_ms = 0;  // set to the frame interval on first use
  int64_t previous_ns = 0;  // 0 = no step yet
  bool started = false;
  bool late = false;
};
// One step at now_ns; answers whether vsync is to be on.
bool AdaptiveVsyncStep(AdaptiveVsync& state, int64_t now_ns, uint32_t screen_hz, double frame_interval_ms);
