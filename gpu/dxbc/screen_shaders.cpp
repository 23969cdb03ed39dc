/*
 * Builds the vertex and pixel shader of the screen pass as token programs and packs each with its
 * signatures. The vertex shader takes nothing but the vertex index. The pixel shader goes from
 * pixel position to texel coordinates, fetches four neighbours and does the bilinear blend by
 * hand, with clamping in integer arithmetic because ld uses no sampler.
 */
#include "gpu/dxbc/screen_shaders.h"

#include "gpu/dxbc/dxbc_container.h"

namespace dxbc {

std::vector<uint8_t> ScreenVertexShader() {
  Program p(D3D10_SB_VERTEX_SHADER);
  p.GlobalFlags(D3D10_SB_GLOBAL_FLAG_REFACTORING_ALLOWED);
  p.InputSgv(0, kX, D3D10_SB_NAME_VERTEX_ID);
  p.OutputSiv(0, kXYZW, D3D10_SB_NAME_POSITION);
  p.Temps(2);
  p.Emit(D3D10_SB_OPCODE_IEQ, {TempDst(0, kX), InputSrc(0, "x"), ImmUint(1)});
  p.Emit(D3D10_SB_OPCODE_IEQ, {TempDst(0, kY), InputSrc(0, "x"), ImmUint(2)});
  // The compares leave all ones or 0 in r0. This movc settles vertex 1 against the rest, and the
  // next one overrides the result for vertex 2.
  p.Emit(D3D10_SB_OPCODE_MOVC, {TempDst(1, kXY), TempSrc(0, "xxxx"), ImmFloat(3, 1, 0, 0), ImmFloat(-1, 1, 0, 0)});
  p.Emit(D3D10_SB_OPCODE_MOVC, {OutputDst(0, kXY), TempSrc(0, "yyyy"), ImmFloat(-1, -3, 0, 0), TempSrc(1, "xyxx")});
  // With w = 1 the perspective division leaves x and y as they are.
  p.Mov(OutputDst(0, kZ | kW), ImmFloat(0, 0, 0, 1));
  p.Ret();
  return WriteShader({{"SV_VertexID", 0, SystemValue::VertexId, kComponentUint, 0, kX, kX}},
                     {{"SV_Position", 0, SystemValue::Position, kComponentFloat, 0, kXYZW, 0}}, p);
}

std::vector<uint8_t> ScreenPixelShader() {
  Program p(D3D10_SB_PIXEL_SHADER);
  p.GlobalFlags(D3D10_SB_GLOBAL_FLAG_REFACTORING_ALLOWED);
  p.ConstantBuffer(0, 2, 2, 16, 4);  // b2, space 4: [0] info, [1] map
  p.Resource(0, D3D10_SB_RESOURCE_DIMENSION_TEXTURE2D, D3D10_SB_RETURN_TYPE_FLOAT, 0, kUnboundedRange, 0);
  p.InputPsSiv(0, kXY, kInterpolationLinearScreen, D3D10_SB_NAME_POSITION);
  p.Output(0, kXYZW);
  p.Temps(9);
  // r0.xy = p = (position - origin) * scale - 0.5; r1.xy = floor(p); r0.xy = f.
  p.Add(TempDst(0, kXY), InputSrc(0, "xyxx"), Neg(ConstantSrc(0, 2, 1, "xyxx")));
  // Pixel centres lie at .5 and so do texel centres, hence the -0.5. With origin 0 and 0.5 texels
  // per pixel, position 2.5 gives p = 0.75: floor 0 and f = 0.75, so texel 1 weighs three
  // quarters.
  p.Mad(TempDst(0, kXY), TempSrc(0, "xyxx"), ConstantSrc(0, 2, 1, "zwzz"), ImmFloat(-0.5f, -0.5f, 0, 0));
  p.Emit(D3D10_SB_OPCODE_ROUND_NI, {TempDst(1, kXY), TempSrc(0, "xyxx")});
  p.Add(TempDst(0, kXY), TempSrc(0, "xyxx"), Neg(TempSrc(1, "xyxx")));
  // r1 = (x0, y0, x1, y1) as integers, clamped to 0 .. size - 1.
  p.Emit(D3D10_SB_OPCODE_FTOI, {TempDst(1, kXY), TempSrc(1, "xyxx")});
  // The write mask takes the z and w places of xxxy, which gives x0 + 1 and y0 + 1.
  p.Emit(D3D10_SB_OPCODE_IADD, {TempDst(1, kZ | kW), TempSrc(1, "xxxy"), ImmUint(0, 0, 1, 1)});
  // Adding 0xFFFFFFFF subtracts 1 in integer arithmetic.
  p.Emit(D3D10_SB_OPCODE_IADD, {TempDst(2, kXY), ConstantSrc(0, 2, 0, "zwzz"), ImmUint(0xFFFFFFFF, 0xFFFFFFFF, 0, 0)});
  // Left of the first texel centre floor gives -1; clamping makes x0 and x1 both 0, so the edge
  // texel is blended with itself.
  p.Emit(D3D10_SB_OPCODE_IMAX, {TempDst(1, kXYZW), TempSrc(1), ImmUint(0, 0, 0, 0)});
  p.Emit(D3D10_SB_OPCODE_IMIN, {TempDst(1, kXYZW), TempSrc(1), TempSrc(2, "xyxy")});
  p.Mov(TempDst(3, kX), ConstantSrc(0, 2, 0, "xxxx"));
  const Operand slot = TempComponent(3, 'x');
  // The loop rewrites just r4.xy, so z and w, the mip level, are cleared once here.
  p.Mov(TempDst(4, kZ | kW), ImmUint(0, 0, 0, 0));
  // The four texels: r5 (x0, y0), r6 (x1, y0), r7 (x0, y1), r8 (x1, y1).
  const char* corners[4] = {"xyxx", "zyxx", "xwxx", "zwxx"};
  for (uint32_t i = 0; i < 4; ++i) {
    p.Mov(TempDst(4, kXY), TempSrc(1, corners[i]));
    p.Ld(TempDst(5 + i, kXYZW), TempSrc(4), ResourceSrc(0, 0, &slot));
  }
  // top = lerp(r5, r6, f.x), bottom = lerp(r7, r8, f.x), colour = lerp(top, bottom, f.y).
  p.Add(TempDst(6, kXYZW), TempSrc(6), Neg(TempSrc(5)));
  // Each lerp is a + (b - a) * f done in place: the difference has to be taken before the register
  // holding a is overwritten. Afterwards r5 holds top, r7 bottom, and the last pair leaves the
  // colour in r5.
  p.Mad(TempDst(5, kXYZW), TempSrc(6), TempSrc(0, "xxxx"), TempSrc(5));
  p.Add(TempDst(8, kXYZW), TempSrc(8), Neg(TempSrc(7)));
  p.Mad(TempDst(7, kXYZW), TempSrc(8), TempSrc(0, "xxxx"), TempSrc(7));
  p.Add(TempDst(7, kXYZW), TempSrc(7), Neg(TempSrc(5)));
  p.Mad(TempDst(5, kXYZW), TempSrc(7), TempSrc(0, "yyyy"), TempSrc(5));
  // Opaque pictures leave their alpha out.
  p.Emit(D3D10_SB_OPCODE_INE, {TempDst(3, kY), ConstantSrc(0, 2, 0, "yyyy"), ImmUint(0)});
  // A non-zero info[1] selects 1.0, otherwise the blended alpha stays.
  p.Emit(D3D10_SB_OPCODE_MOVC, {TempDst(5, kW), TempSrc(3, "yyyy"), ImmFloat(1.0f), TempSrc(5, "wwww")});
  p.Mov(OutputDst(0, kXYZW), TempSrc(5));
  p.Ret();
  return WriteShader({{"SV_Position", 0, SystemValue::Position, kComponentFloat, 0, kXYZW, kXY}},
                     {{"SV_Target", 0, SystemValue::Target, kComponentFloat, 0, kXYZW, 0}}, p);
}

}  // namespace dxbc
