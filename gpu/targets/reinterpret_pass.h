// The float-to-2_10_10_10 re-encode of a resolve: the game draws its 3D scene
// into a 2_10_10_10_FLOAT surface and resolves the 2_10_10_10 surface at the
// same place, so the float surface's texels are drawn into the 2_10_10_10
// surface first as 7e3 codes over 1023, the way the console's EDRAM holds
// them. The pass's shaders are our own DXBC; where a device refuses that
// pipeline the shaders are compiled from the kept source text with
// D3DCompile instead. Built once; a failed build is not retried. "gpu" thread
// only.
#pragma once
#include <cstdint>
#include <memory>

#include "gpu/gfx/device.h"

struct EdramSurface;

// Records the pass from the FLOAT surface into the 2_10_10_10 one (bound as
// colour target). False when nothing was recorded (no pipeline, no slot, or
// no upload memory).
bool RunReinterpretPass(EdramSurface& float_surface, EdramSurface& target);

// D3DCompile of the kept source text (d3dcompiler_47.dll loaded on first use):
// entry "VS" or "PS" with its profile; null, said once per entry, when it
// does not compile.
std::unique_ptr<gfx::Shader> CompileReinterpretPass(const char* entry, const char* profile);

// Tests: forget the pass (made again on next use); refuse_builtin pretends
// the device refused the built-in shaders' pipeline, refuse_all every one.
void ResetReinterpretPassForTests(bool refuse_builtin = false, bool refuse_all = false);
