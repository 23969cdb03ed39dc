// The ninth argument of a guest call: the u32 on the guest stack at r1 + 84
// (0 when that address is outside guest memory).
#pragma once
#include "runtime/binding/guest_arg.h"
#include "runtime/memory/guest_bytes.h"
#include "runtime/memory/guest_memory.h"
#include "runtime/binding/ppc_context.h"

inline uint32_t NinthGuestArgument(const PPCContext& ctx) {
  const uint64_t at = GuestArg32(ctx.r1) + 84ull;
  return GuestRangeValid(at, 4) ? LoadBE32(GuestToHost(static_cast<uint32_t>(at))) : 0;
}
