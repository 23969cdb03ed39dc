// Interception of the game's own D3D entry points: the game-code library
// calls 101 of them through host wrappers (D3dEntryWrapper<N>), which count
// the calls (VOSK_D3DTRACE), save shader blobs passed to them
// (VOSK_SHADERDUMP), and run either a host hook registered for the entry or
// the game's own body.
#pragma once
#include <cstdint>

#include "runtime/binding/ppc_context.h"

constexpr int kD3dEntryCount = 101;

struct D3dEntryRow {
  uint32_t guest;
  uint32_t ext;  // shown in the trace report only
};

// This build's table, ascending by guest address.
const D3dEntryRow* D3dEntryTable();

// A host hook on one entry: it decides whether and when the game's own body
// (own_body(context, base)) runs.
using D3dHook = void (*)(PPCContext& context, uint8_t* base, PPCFunc* own_body);

// Registers a hook for the entry at a guest address (before the guest
// threads start); a later registration for the same entry replaces it. An
// address that is no entry logs "RegisterD3dHook: %08X is not a D3D entry
// point" and registers nothing. Answers whether it registered.
bool RegisterD3dHook(uint32_t guest_address, D3dHook hook);
// The row of a guest address, -1 when none.
int FindD3dEntryRow(uint32_t guest_address);

// Once per guest frame (VdSwap): counts frames for the call trace and writes
// its report after frame 300.
void TraceD3dFrame();
void CountD3dCall(int row, const PPCContext& context);
void CaptureShaderArguments(int row, const PPCContext& context);
