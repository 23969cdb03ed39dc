// The present's built-in shaders for the scaled screen and its overlay,
// written as DXBC 5.1 against the renderer's pipeline layout:
//  - a vertex shader without input that makes one triangle covering the
//    viewport from the vertex index: vertex 1 at (3, 1), vertex 2 at
//    (-1, -3), any other at (-1, 1);
//  - a pixel shader that maps its pixel position through ScreenBlock::map
//    into texture ScreenBlock::info[0] of the 2D table and blends the four
//    nearest texels bilinearly, each read with Load at coordinates clamped
//    to the texture (info[2] x info[3]); alpha 1 when info[1] is not 0.
#pragma once
#include <cstdint>
#include <vector>

namespace dxbc {

// The 256-byte constant block at b2 (space 4) of both screen pipelines.
struct ScreenBlock {
  uint32_t info[4];  // texture slot, opaque flag, texture width, height
  float map[4];      // origin x, y of the picture; texels per pixel x, y
  uint32_t unused[56];
};
static_assert(sizeof(ScreenBlock) == 256);

std::vector<uint8_t> ScreenVertexShader();
std::vector<uint8_t> ScreenPixelShader();

}  // namespace dxbc
