// The PM4 command processor: executes a stretch of command packets from the
// ring or from an indirect buffer, on the "gpu" thread.
#pragma once
#include <cstdint>

#include "runtime/binding/ppc_context.h"

// base: guest address of the buffer; start and count in dwords; ring_size
// the ring's size in dwords (positions wrap modulo it) or 0 for a linear
// buffer; depth 0 for the ring, one more per indirect buffer. The context is
// the calling thread's, used for calls into guest code.
void ExecutePm4Buffer(PPCContext& context, uint32_t base, uint32_t start, uint32_t count,
                      uint32_t ring_size, uint32_t depth);

// The base register of the constant-setting packets by type (bits 16-23 of
// their index word).
uint32_t ConstantBaseRegister(uint32_t type);
