// The hooks on the game's two shader-creation entries: each finds the
// shader blob among r3, r4 and r5, registers a ShaderDesc for its microcode
// with its translation from shaders.bin, and then runs the game's own body
// unchanged.
#pragma once
#include <cstdint>

#include "runtime/binding/ppc_context.h"

// Called by InstallD3dHooks with this build's two entries (game A
// 0x88093740 and 0x88093360, game B 0x82387AE0 and 0x82387700).
void RegisterShaderHooks(const uint32_t (&entries)[2]);

void ShaderCreationHook(PPCContext& context, uint8_t* base, PPCFunc* own_body);
