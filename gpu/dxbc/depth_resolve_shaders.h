// The renderer's built-in shaders, written as DXBC 5.1 against the renderer's
// pipeline layout (t0 spaces 0-2, s0 space 3, b0-b3 space 4):
//  - a full-screen triangle from the vertex index (positions (-1, -1),
//    (3, -1), (-1, 3)), no vertex input;
//  - the depth-resolve pixel shader: loads texture slot `DepthResolveBlock::slot`
//    of the 2D table at the pixel position plus the block's offset and
//    writes its red channel (the depth plane) to every channel of target 0.
#pragma once
#include <cstdint>
#include <vector>

namespace dxbc {

// The 256-byte constant block at b2 (space 4) of the depth-resolve pass.
struct DepthResolveBlock {
  uint32_t slot;      // heap-0 descriptor slot of the depth surface's view
  int32_t offset_x;   // source texel = target pixel + offset
  int32_t offset_y;
  uint32_t unused[61];
};
static_assert(sizeof(DepthResolveBlock) == 256);

std::vector<uint8_t> FullScreenTriangleVertexShader();
std::vector<uint8_t> DepthResolvePixelShader();

}  // namespace dxbc
