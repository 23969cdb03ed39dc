// The 101 D3D entry wrappers in their host table hook slots, and the hooks
// the renderer registers on them.
#include <atomic>
#include <cstdlib>
#include <utility>

#include "gpu/d3d_hooks/d3d_hooks.h"
#include "gpu/d3d_hooks/d3d_switches.h"
#include "runtime/binding/game_binding.h"
#include "runtime/binding/guest_hook.h"
#include "runtime/log/log.h"
#include "runtime/binding/unimplemented_imports.h"

D3dSwitches& D3dDiagnosticSwitches() {
  static D3dSwitches switches{std::getenv("VOSK_D3DTRACE") != nullptr,
                              std::getenv("VOSK_SHADERDUMP") != nullptr};
  return switches;
}

namespace {
std::atomic<D3dHook> g_hooks[kD3dEntryCount];
// The game's own body of each row: what the host table would hold in the
// row's slot without the wrapper (CallOriginal of the row's body index).
PPCFunc* g_own_bodies[kD3dEntryCount];

void MissingOwnBody(PPCContext& ctx, uint8_t*) {
  ReportUnimplementedImport(ctx, "(D3D entry without a game body)");
}

template <int N>
void D3dEntryWrapper(PPCContext& ctx, uint8_t* base) {
  const D3dSwitches& switches = D3dDiagnosticSwitches();
  if (switches.trace) CountD3dCall(N, ctx);
  if (switches.shader_dump) CaptureShaderArguments(N, ctx);
  if (const D3dHook hook = g_hooks[N].load(std::memory_order_acquire)) {
    return hook(ctx, base, g_own_bodies[N]);
  }
  return g_own_bodies[N](ctx, base);
}

PPCFunc* OwnBodyOf(uint32_t guest) {
  const GameBinding& game = ThisGameBinding();
  for (size_t i = 0; i < game.hook_count; ++i) {
    if (game.hooks[i].guest == guest) return game.hooks[i].call_original;
  }
  return &MissingOwnBody;
}

template <size_t... N>
bool RegisterWrappers(std::index_sequence<N...>) {
  const D3dEntryRow* table = D3dEntryTable();
  ((g_own_bodies[N] = OwnBodyOf(table[N].guest),
    RegisterGuestHook(table[N].guest, &D3dEntryWrapper<N>, "D3dEntryWrapper")),
   ...);
  return true;
}

// Before the host table is built (it is built when the game code binds).
const bool g_wrappers_registered = RegisterWrappers(std::make_index_sequence<kD3dEntryCount>());
}  // namespace

int FindD3dEntryRow(uint32_t guest_address) {
  const D3dEntryRow* table = D3dEntryTable();
  for (int i = 0; i < kD3dEntryCount; ++i) {
    if (table[i].guest == guest_address) return i;
  }
  return -1;
}

bool RegisterD3dHook(uint32_t guest_address, D3dHook hook) {
  const int row = FindD3dEntryRow(guest_address);
  if (row < 0) {
    Log("RegisterD3dHook: %08X is not a D3D entry point", guest_address);
    return false;
  }
  g_hooks[row].store(hook, std::memory_order_release);
  return true;
}
