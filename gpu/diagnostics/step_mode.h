// Step mode (VOSK_STEPDRAWS = first frame): from that frame on every recorded
// draw is submitted and waited for, so that the draw after which the Direct3D
// 12 device is gone is found; it is described once in "step:" lines. After
// the first removal only the per-draw flush goes on. "gpu" thread only.
#pragma once
#include <cstdint>

#include "gpu/diagnostics/draw_facts.h"

// Whether the current frame is stepped (FrameNumber >= the first frame,
// compared unsigned, so an unset variable never matches).
bool StepModeActive();
// After the draw call of a recorded draw in a stepped frame.
void StepAfterDraw(const RecordedDrawFacts& draw);

// Tests: the first frame instead of the environment (-1: off), the removal
// flag cleared, and the count of per-draw flushes since.
void SetStepModeForTests(int32_t first_frame);
uint64_t StepFlushesForTests();
