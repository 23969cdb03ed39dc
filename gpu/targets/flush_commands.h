// Submits the frame's commands so far and waits for them on a fence of its
// own, then reopens the frame's list with the pipeline layout and sets bound
// again. Used where the host must read GPU results within the frame (the
// synchronous resolve write-backs). "gpu" thread only.
#pragma once

// Does nothing when the frame's list is not open.
void FlushCommands();
