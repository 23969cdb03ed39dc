// How a hook reads its guest function's arguments and writes its answer:
// arguments are the low 32 bits of r3..r10, the caller's return address the
// low 32 bits of lr; an answer fills all 64 bits of r3, a negative one
// sign-extended as the game's own code would leave it.
#pragma once
#include <cstdint>

#include "runtime/binding/ppc_context.h"

namespace mods {

// Argument register n (3..10) as a guest address or 32-bit integer.
inline uint32_t HookArg(PPCContext& ctx, int n) { return static_cast<uint32_t>(GuestRegister(ctx, n)); }
inline uint32_t HookLr(const PPCContext& ctx) { return static_cast<uint32_t>(ctx.lr); }
inline uint32_t HookSp(const PPCContext& ctx) { return static_cast<uint32_t>(ctx.r1); }

inline void SetHookAnswer(PPCContext& ctx, int32_t answer) {
  ctx.r3 = static_cast<uint64_t>(static_cast<int64_t>(answer));
}

}  // namespace mods
