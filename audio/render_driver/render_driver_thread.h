// The body of a client's "audio" service thread: after a first wait of
// 50 ms it starts the output (once for the thread's life) and then calls the
// client's callback with its argument word once or twice a period, for as
// long as its claim on the slot is current.
#pragma once
#include <cstdint>

#include "runtime/binding/ppc_context.h"

void RenderDriverThread(PPCContext& ctx, int slot, uint32_t generation);

// Starts the slot's "audio" service thread for the claim; false when the
// host can't start a thread.
bool StartRenderDriverThread(int slot, uint32_t generation);
