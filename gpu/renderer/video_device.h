// The process-wide video objects (the interface, the device, its one direct
// queue, the two frame slots' fences) and the small accessors through which
// the renderer reaches them. Made once, by the device hook; never destroyed:
// the host programs end through EndProcess while the "gpu" and window
// threads may still use them.
#pragma once
#include <atomic>
#include <cstdint>

#include "gpu/gfx/device.h"

// What the renderer is doing, for the watchdog: a constant text ("idle" at start).
extern std::atomic<const char*> RendererPhase;

// Creates the interface, the device (default adapter), the direct queue and
// the two frame fences, logging the step that failed. Once created, later
// calls answer true at once.
bool CreateVideoDevice();
// Tests: makes the interface (1) or the device (2) fail in CreateVideoDevice; 0 = none.
void FailVideoDeviceStepForTests(int step);

gfx::Device* GetRenderDevice();        // null before creation
gfx::CommandQueue* GetCommandQueue();  // null before creation
gfx::Fence* FrameSlotFence(uint32_t slot);

// An object without its Direct3D 12 object counts as a failed creation.
bool PipelineIsValid(const gfx::GraphicsPipeline* pipeline);
bool BufferIsValid(const gfx::Buffer* buffer);

// Video memory in MB through IDXGIAdapter3 (node 0, local segment); 0/0 on any failure.
void QueryVideoMemory(uint32_t* used_mb, uint32_t* budget_mb);

// Marks a frame slot's fence as signalled and not yet waited.
void SetFrameInFlight(uint32_t slot);
bool FrameInFlight(uint32_t slot);
// Waits for the slot's fence when it is in flight; otherwise returns at once.
void WaitFrameFence(uint32_t slot);
