// The two frame slots at a frame end: the current slot's commands are
// submitted with its fence, then the other slot becomes current once its own
// fence (the frame before) has passed, and what that frame deferred is
// released. "gpu" thread only.
#pragma once
#include <cstdint>

// The frame's first command: once per frame, opens the current slot's list,
// empties the upload arena, and binds the pipeline layout and its four sets.
void BeginFrameCommands();
// Frame end: the next command begins a new list.
void ClearFrameCommandsBegun();
// Ends the current slot's list if open and submits it, signalling the slot's
// fence; the slot is then in flight. A frame without commands signals too.
void SubmitFrameSlot();
// Makes the other slot current after waiting for its fence, resets the upload
// arena onto that slot's buffer and releases the objects deferred in the
// frame that slot last held.
void SwapFrameSlots();
