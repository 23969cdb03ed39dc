/*
 * Assembles two shaders token by token: a vertex shader that makes a triangle out of the vertex
 * index alone, and a pixel shader that fetches one texel from a texture table. Each fills a
 * Program with declarations, then instructions, and hands it with its signatures to WriteShader,
 * which returns a sealed container. Registers and masks appear both in the declarations and in the
 * signatures, so a change to one needs the same change in the other.
 */
#include "gpu/dxbc/depth_resolve_shaders.h"

#include "gpu/dxbc/dxbc_container.h"

namespace dxbc {

std::vector<uint8_t> FullScreenTriangleVertexShader() {
  Program p(D3D10_SB_VERTEX_SHADER);
  p.GlobalFlags(D3D10_SB_GLOBAL_FLAG_REFACTORING_ALLOWED);
  p.InputSgv(0, kX, D3D10_SB_NAME_VERTEX_ID);
  p.OutputSiv(0, kXYZW, D3D10_SB_NAME_POSITION);
  p.Temps(1);
  // x = (id & 1) * 4 - 1, y = (id >> 1) * 4 - 1.
  p.Emit(D3D10_SB_OPCODE_AND, {TempDst(0, kX), InputSrc(0, "x"), ImmUint(1)});
  // Id 1 gives (1, 0) and id 2 gives (0, 1), which the mad below turns into (3, -1) and (-1, 3).
  p.Emit(D3D10_SB_OPCODE_USHR, {TempDst(0, kY), InputSrc(0, "x"), ImmUint(1)});
  // The mad works on floats, so the integer bits are converted first.
  p.Emit(D3D10_SB_OPCODE_UTOF, {TempDst(0, kXY), TempSrc(0, "xyxx")});
  p.Mad(OutputDst(0, kXY), TempSrc(0, "xyxx"), ImmFloat(4, 4, 0, 0), ImmFloat(-1, -1, 0, 0));
  p.Mov(OutputDst(0, kZ | kW), ImmFloat(0, 0, 0, 1));
  p.Ret();
  return WriteShader({{"SV_VertexID", 0, SystemValue::VertexId, kComponentUint, 0, kX, kX}},
                     {{"SV_Position", 0, SystemValue::Position, kComponentFloat, 0, kXYZW, 0}}, p);
}

std::vector<uint8_t> DepthResolvePixelShader() {
  Program p(D3D10_SB_PIXEL_SHADER);
  p.GlobalFlags(D3D10_SB_GLOBAL_FLAG_REFACTORING_ALLOWED);
  // 16 vec4 elements are 256 bytes, the size of DepthResolveBlock.
  p.ConstantBuffer(0, 2, 2, 16, 4);                                                 // b2, space 4
  p.Resource(0, D3D10_SB_RESOURCE_DIMENSION_TEXTURE2D, D3D10_SB_RETURN_TYPE_FLOAT, 0, kUnboundedRange, 0);  // t0.., space 0
  p.InputPsSiv(0, kXY, kInterpolationLinearScreen, D3D10_SB_NAME_POSITION);
  p.Output(0, kXYZW);
  p.Temps(2);
  // Pixel positions lie at centres, so truncation gives the texel index: 10.5 becomes 10.
  p.Emit(D3D10_SB_OPCODE_FTOI, {TempDst(0, kXY), InputSrc(0, "xyxx")});
  // Components y and z of the block's first vec4 are offset_x and offset_y.
  p.Emit(D3D10_SB_OPCODE_IADD, {TempDst(0, kXY), TempSrc(0, "xyxx"), ConstantSrc(0, 2, 0, "yzyy")});
  // ld takes the mip level from z, so it must be 0 here.
  p.Mov(TempDst(0, kZ | kW), ImmUint(0, 0, 0, 0));
  // The slot goes through a temp because the relative index operand is a temp component.
  p.Mov(TempDst(1, kX), ConstantSrc(0, 2, 0, "xxxx"));
  const Operand slot = TempComponent(1, 'x');
  p.Ld(TempDst(1, kXYZW), TempSrc(0), ResourceSrc(0, 0, &slot));
  p.Mov(OutputDst(0, kXYZW), TempSrc(1, "xxxx"));
  p.Ret();
  return WriteShader({{"SV_Position", 0, SystemValue::Position, kComponentFloat, 0, kXYZW, kXY}},
                     {{"SV_Target", 0, SystemValue::Target, kComponentFloat, 0, kXYZW, 0}}, p);
}

}  // namespace dxbc
