// The game's graphics interrupt callback, called by the "vblank" thread at
// the vblank rate and by the command processor for an interrupt packet.
#pragma once
#include <cstdint>

#include "runtime/binding/ppc_context.h"

// Calls the game's interrupt callback (r3 = source: 0 vblank, 1 interrupt
// packet; r4 = its context) under the interrupt mutex, with the guest's
// processor number byte (r13 + 0x10C) set to `processor` for the call.
void CallGraphicsInterrupt(PPCContext& context, uint32_t source, uint8_t processor);
