// The scaled screen: the present draws the front texture into a swap-chain
// texture of another size (or with the quit prompt open) scaled, letterboxed
// on black, and blends the prompt's overlay over it. The shaders, the two
// pipelines and three heap-0 slots are made on the first call ("host render:
// scaled screen ready", or "not available, the frame is copied as it is"
// when they can't be, and every frame is then copied). "gpu" thread only.
#pragma once
#include <cstdint>

#include "gpu/gfx/device.h"

// Records the scaled picture into target (a swap-chain texture of
// target_width x target_height and the given format) and answers true; false
// when it recorded nothing and the caller copies instead. generation is the
// swap chain's resize count: a new one drops the framebuffers made for the
// old textures.
bool DrawScaledScreen(gfx::CommandList& list, gfx::Texture* source, uint32_t source_width, uint32_t source_height,
                      gfx::Texture& target, uint32_t target_width, uint32_t target_height, DXGI_FORMAT format,
                      uint32_t generation);

// Tests: the number of framebuffers kept for swap-chain textures, and a reset
// to the state before the first call (refuse: pretend the device refused
// the screen pipeline).
size_t ScaledScreenFramebuffers();
void ResetScaledScreenForTests(bool refuse_pipeline = false);
