// CallOriginal<N>: the way hook bodies run the game's own body of the
// function they replace, s_code[N] of the generated library, on the same
// context. It may be called and followed by more work on ctx.r3, or used as a
// hook's last action; each N is its own function, so every index has a thunk
// that the host table can hold directly.
#pragma once
#include <cstdint>

#include "runtime/binding/ppc_context.h"

// The table GameCode returned (owned by the library, read-only), null before
// LoadGameCode. Entries below the first body index are mapping lists.
extern const void* const* g_s_code;

template <int N>
void CallOriginal(PPCContext& ctx, uint8_t* base) {
  static_assert(N >= 1, "s_code[0] is a mapping list");
  // A sibling call: no frame of its own, the body returns to our caller.
  return reinterpret_cast<PPCFunc*>(const_cast<void*>(g_s_code[N]))(ctx, base);
}
