// The built-in pixel shader of the float-to-2_10_10_10 re-encode, written as
// DXBC 5.1 against the renderer's pipeline layout (its vertex shader is the
// full-screen triangle of depth_resolve_shaders.h). It loads the texel at its
// pixel position from texture ReinterpretBlock::slot of the 2D table, turns
// red, green and blue into 10-bit 7e3 codes exactly as the EDRAM clear
// values do (Encode7e3: NaN and values not above 0 give 0, at most 31.875,
// below 0.25 the value x 512 rounded, else the float's bits rounded to the
// code) and writes code / 1023 to the unorm channels; alpha becomes
// round(saturate(a) x 3) / 3.
#pragma once
#include <cstdint>
#include <vector>

namespace dxbc {

// The 256-byte constant block at b2 (space 4) of the re-encode pass.
struct ReinterpretBlock {
  uint32_t slot;  // heap-0 descriptor slot of the 2_10_10_10_FLOAT surface
  uint32_t unused[63];
};
static_assert(sizeof(ReinterpretBlock) == 256);

std::vector<uint8_t> ReinterpretPixelShader();

}  // namespace dxbc
