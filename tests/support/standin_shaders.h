// Stand-ins for the translated shaders of shaders.bin, written as DXBC 5.1
// against the renderer's pipeline layout (the real archive holds DXIL, which
// this machine's Direct3D 12 can't run):
//  - vertex: POSITION (float4) plus vertex constant c0 (b0, space 4) to
//    SV_Position, TEXCOORD0 (float4) passed on;
//  - colour pixel: pixel constant c0 (b1, space 4) to SV_Target0;
//  - textured pixel: TextureSet2D[word n of b2] sampled with
//    SamplerSet[word 96 + n of b2] at TEXCOORD0.xy;
//  - a container with a DXIL chunk, for the path that Direct3D 12 refuses here.
#pragma once
#include <cstdint>
#include <string>

namespace testkit {

std::string StandinVertexShader();
std::string StandinColourPixelShader();
std::string StandinTexturedPixelShader(uint32_t n);
std::string StandinDxilContainer();

}  // namespace testkit
