// The frame end on the "gpu" thread: the present of the front texture,
// the swap of the two frame slots, and the periodic reports.
#pragma once
#include <cstdint>

#include "gpu/draw/draw_counters.h"
#include "gpu/gfx/device.h"

// What is shown for a front-buffer address: a texture with its shown size,
// or null. Resolves provide it; until then nothing is shown.
using FrontTextureSource = gfx::Texture* (*)(uint32_t front_buffer, uint32_t* width, uint32_t* height);
void SetFrontTextureSource(FrontTextureSource source);

