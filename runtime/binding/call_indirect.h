// Indirect calls of the generated code (host table slot 0): a guest address
// is found in the function table of the module whose code range holds it, or
// among the host thunks handed out for exports looked up at run time; any
// other target stops the thread with an illegal-instruction trap.
#pragma once
#include <cstdint>

#include "runtime/memory/guest_memory.h"
#include "runtime/binding/ppc_context.h"

void VoskCallIndirect(PPCContext& ctx, uint8_t* base, uint32_t target);

// The recompiled body at a guest address, null when none: the address must be
// a multiple of 4 inside a loaded module's code range with a table entry.
// base is the host address of guest address 0.
PPCFunc* FindGuestFunctionIn(const uint8_t* base, uint32_t guest_address);
inline PPCFunc* FindGuestFunction(uint32_t guest_address) {
  return FindGuestFunctionIn(GuestBase(), guest_address);
}

// Host functions reachable at guest addresses 0x8E000000 + 4 * i.
constexpr uint32_t kHostThunkBase = 0x8E000000;
constexpr uint32_t kHostThunkCapacity = 16384;
// The address of a host function, the same one for the same function; 0 when
// the list is full.
uint32_t RegisterHostThunk(const char* name, PPCFunc* host);
// Runs the host thunk at target; false when target is none.
bool CallHostThunk(PPCContext& ctx, uint8_t* base, uint32_t target);
