// Step mode (VOSK_STEPDRAWS = first frame): from that frame on every recorded
// draw is submitted and waited for, so that the draw after which the Direct3D
// 12 device is gone is found; it is described once in "step:" lines. After
// the first removal only the per-draw flush goes on. "gpu" thread only.
#pragma once
#include <cstdint>

#include "gpu/diagnostics/draw_facts.h"
#include "gpu/renderer/renderer_state.h"

// The first stepped frame as the per-draw check sees it: 0 until the setting
// is read (every frame then asks StepModeActiveOtherwise, which reads it).
extern uint64_t g_step_gate;
bool StepModeActiveOtherwise();

// Whether the current frame is stepped (FrameNumber >= the first frame,
// compared unsigned, so an unset variable never matches). Before the first
// stepped frame this is one compare of the frame number.
inline bool StepModeActive() { return Renderer().frame_number >= g_step_gate && StepModeActiveOtherwise(); }
// After the draw call of a recorded draw in a stepped frame.
void StepAfterDraw(const RecordedDrawFacts& draw);

// Tests: the first frame instead of the environment (-1: off), the removal
// flag cleared, and the count of per-draw flushes since.
void SetStepModeForTests(int32_t first_frame);
uint64_t StepFlushesForTests();
