// The frame log: for the draws of selected frames, their register state,
// vertices, textures and constants go to the log. On for the frame numbered
// VOSK_FRAMELOG, for draws whose scissor bottom is VOSK_LOGHEIGHT, and for
// the frames remote control asks for. "gpu" thread only.
#pragma once
#include <cstdint>
#include <vector>

#include "gpu/diagnostics/draw_facts.h"
#include "gpu/renderer/renderer_state.h"

// What FramelogActive checks on every draw: the logged frame's number
// (above any frame number when VOSK_FRAMELOG is unset), and whether anything
// else may switch the log on (the settings not read yet, a remote request's
// countdown, VOSK_LOGHEIGHT), which only then is looked at.
struct FramelogGate {
  uint64_t frame = UINT64_MAX;
  bool other = true;
};
extern FramelogGate g_framelog_gate;
bool FramelogActiveOtherwise();

// Whether the current draw is logged. With the log unset, or set to another
// frame, this is one compare of the frame number with the cached one.
inline bool FramelogActive() {
  if (Renderer().frame_number == g_framelog_gate.frame) return true;
  return g_framelog_gate.other && FramelogActiveOtherwise();
}

// The header of every logged draw: its name text and the register line.
// kind: "RESOLVE", "draw" or "internal"; rect: the internal draw's rectangle
// or -1 four times.
void FramelogDrawHeader(const char* kind, uint32_t mode, uint32_t primitive, uint32_t count, const int32_t rect[4]);
// An internal draw with a rectangle: its depth and colour, and once per pixel
// microcode key its words.
void FramelogInternalClear(float depth, const float colour[4], uint64_t pixel_key,
                           const std::vector<uint32_t>& pixel_microcode);
// After a recorded draw: its vertices, textures, the constants of a shader
// pair not logged before, and the drawn line.
void FramelogRecordedDraw(const RecordedDrawFacts& draw);
void FramelogSkipped(const char* reason);

// Frame end, after FrameNumber moved on: the end line of a logged frame, and
// a remote request for the next frames.
void FramelogFrameEnd();

// Whether a guest address has a resolve target.
bool IsResolveTarget(uint32_t address);

// Tests: the two settings instead of the environment (-1 and 0: off), and
// the run's once-sets and countdown emptied.
void SetFramelogSettingsForTests(int32_t frame, int32_t height);
