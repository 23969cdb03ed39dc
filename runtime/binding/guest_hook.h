// Hook bodies register themselves by the guest address of the function they
// replace; the host table puts each into the slot of that address. A hook
// slot without a registered body runs the game's own body (CallOriginal<N>),
// or, for the hooked functions without a game body, a placeholder that
// answers r3 = 0 and is counted like an unimplemented import.
//
//   GUEST_HOOK(MenuTitlesHook, 0x8246DF20) {
//     CallOriginal<20>(ctx, base);
//     ...
//   }
//
// defines hooks::MenuTitlesHook with the PPCFunc signature. Code that makes
// its bodies from templates (the D3D entry wrappers) calls RegisterGuestHook
// from a static initialiser instead. Registration must be done before
// LoadGameCode builds the host table; addresses that the game's list does not
// hook are ignored, so one file can serve both games.
#pragma once
#include <cstdint>

#include "runtime/binding/ppc_context.h"

void RegisterGuestHook(uint32_t guest_address, PPCFunc* body, const char* name);
// The registered body of a hooked guest function, or null.
PPCFunc* FindGuestHook(uint32_t guest_address);
// The name it was registered under, or null.
const char* FindGuestHookName(uint32_t guest_address);

struct GuestHookRegistrar {
  GuestHookRegistrar(uint32_t guest_address, PPCFunc* body, const char* name) {
    RegisterGuestHook(guest_address, body, name);
  }
};

#define GUEST_HOOK(name, guest_address)                                             \
  namespace hooks {                                                                 \
  void name(PPCContext& ctx, uint8_t* base);                                        \
  }                                                                                 \
  static const GuestHookRegistrar gv_hook_registrar_##name(guest_address, &hooks::name, #name); \
  void hooks::name([[maybe_unused]] PPCContext& ctx, [[maybe_unused]] uint8_t* base)
