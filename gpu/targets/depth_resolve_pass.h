// Resolves of a depth surface into an R32_FLOAT resolve target: a full-screen
// triangle whose pixel shader loads the depth plane through a heap-0 slot
// holding the surface's R32_FLOAT_X8X24_TYPELESS view, at the target pixel
// plus an offset from a 256-byte block at b2. Where a device refuses the
// pass's pipeline, the depth plane is copied instead, except under Wine,
// where that copy aborts inside vkd3d: there the resolve is only reported.
// "gpu" thread only.
#pragma once
#include <cstdint>
#include <memory>

#include "gpu/gfx/device.h"

struct EdramSurface;

enum class DepthResolveRoute { Pass, PlaneCopy, NotCopied };

// The choice: the pass when its pipeline exists, else the plane copy, which
// Wine can't do.
DepthResolveRoute ChooseDepthResolveRoute(bool pass_ready, bool under_wine);

// Makes the pass's shaders and pipeline on first use (said once when it
// fails); true when the pipeline exists.
bool DepthResolvePassReady();

// One depth rectangle: source texels (sx, sy) .. + (width, height) of the
// surface land at (dx, dy) in the target. The target must have render-target
// use; framebuffer is the target's own, made here on first use. False when nothing was recorded (the route was NotCopied, or a slot or
// upload memory was missing).
bool ResolveDepthRect(gfx::CommandList& list, EdramSurface& source, gfx::Texture& target,
                      std::unique_ptr<gfx::Framebuffer>& framebuffer, int32_t sx, int32_t sy, int32_t dx, int32_t dy,
                      int32_t width, int32_t height, uint32_t address);

// Tests: forget the pass (it is made again on next use), or pretend the
// device refused its pipeline.
void ResetDepthResolvePassForTests(bool refuse_pipeline = false);
