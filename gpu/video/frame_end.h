// The frame end on the "gpu" thread: the present of the front texture,
// the swap of the two frame slots, and the periodic reports.
#pragma once
#include <cstdint>

#include "gpu/gfx/device.h"

// What is shown for a front-buffer address: a texture with its shown size,
// or null. Resolves provide it; until then nothing is shown.
using FrontTextureSource = gfx::Texture* (*)(uint32_t front_buffer, uint32_t* width, uint32_t* height);
void SetFrontTextureSource(FrontTextureSource source);

// Whole-run counters of the summary (draw execution and resolves count them).
struct FrameCounters {
  uint64_t frames_ended = 0, draws = 0, internal_draws = 0, resolves = 0, skipped = 0;
};
FrameCounters& RunCounters();
