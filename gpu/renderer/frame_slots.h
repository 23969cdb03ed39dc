// The two frame slots at a frame end: the current slot's commands are
// submitted with its fence, then the other slot becomes current once its own
// fence (the frame before) has passed, and what that frame deferred is
// released. "gpu" thread only.
#pragma once
#include <cstdint>

// Opens the current slot's list when it is closed (a frame's first command).
void BeginFrameSlotCommands();
// Ends the current slot's list if open and submits it, signalling the slot's
// fence; the slot is then in flight. A frame without commands signals too.
void SubmitFrameSlot();
// Makes the other slot current after waiting for its fence, resets the upload
// arena onto that slot's buffer and releases the objects deferred in the
// frame that slot last held.
void SwapFrameSlots();
