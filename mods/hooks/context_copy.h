// Host-built work inside a hook (queries, guest calls) runs on a copy of the
// hook's context whose stack pointer lies a reserve below the caller's
// frame, so the caller's context and its stack above r1 stay untouched.
#pragma once
#include <cstdint>

#include "runtime/binding/ppc_context.h"

namespace mods {

// The caller's r1 rounded down to a multiple of 16.
inline uint32_t AlignedFrame(const PPCContext& caller) {
  return static_cast<uint32_t>(caller.r1) & ~15u;
}
// to := caller with r1 = AlignedFrame(caller) - reserve.
void CopyContextBelow(const PPCContext& caller, uint32_t reserve, PPCContext& to);

}  // namespace mods
