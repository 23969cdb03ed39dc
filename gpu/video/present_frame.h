// The present of one guest frame, on the "gpu" thread: follows the window's
// size, applies the vsync mode, copies the front texture into the swap
// chain, submits the frame's list with the slot's fence and presents; keeps
// the per-second statistics and the title with the frame rate.
#pragma once
#include <atomic>
#include <cstdint>

#include "gpu/gfx/device.h"

// list is open; PresentFrame closes and submits it. front may be null
// (nothing is presented, the fence is still signalled, the frame counts).
void PresentFrame(gfx::CommandList& list, gfx::Texture* front, uint32_t width, uint32_t height, uint32_t slot);

extern std::atomic<uint32_t> UnsyncedFrames;  // adaptive mode: frames presented without waiting
uint32_t SwapChainGeneration();
uint32_t PresentedFramesCounted();  // frames counted in the per-second statistics, for tests
