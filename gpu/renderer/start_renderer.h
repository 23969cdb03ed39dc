// The renderer's start, on the guest thread that created the device, once
// the video device and its queue exist: unpacks the translated shaders and
// makes the pipeline layout, the descriptor sets, the two frame slots, the
// default textures and the default sampler. On failure it logs and returns
// with RendererReady still false.
#pragma once
#include "gpu/gfx/gfx_types.h"

void StartRenderer();

// RendererLayout: tables t0 in spaces 0, 1 and 2, s0 in space 3 (all
// unbounded), then root constant-buffer views b0-b3 in space 4.
gfx::PipelineLayoutDesc RendererLayoutDesc();
// Descriptors each set reserves in the device's heaps.
uint32_t RendererSetCapacity(uint32_t set);

// Part of the start: the four default textures, filled through slot 0's
// list and bound at slot 0 (and 2D slot 1). False when one can't be made.
bool MakeDefaultTextures();
