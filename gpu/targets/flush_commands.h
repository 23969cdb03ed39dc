// Submits the frame's commands so far and waits for them on a fence of its
// own, then reopens the frame's list with the pipeline layout and sets bound
// again. Used where the host must read GPU results within the frame (the
// synchronous resolve write-backs). "gpu" thread only.
#pragma once

#include "gpu/gfx/command_list.h"

// The frame's command list, opened (with the layout and sets bound) when the
// frame has no commands yet; null before the renderer's start.
gfx::CommandList* FrameCommandList();

// Does nothing when the frame's list is not open.
void FlushCommands();
