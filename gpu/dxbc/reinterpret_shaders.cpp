/*
 * Assembles a pixel shader instruction by instruction in a Program, which WriteShader then packs
 * together with the input and output signatures. The shader computes two candidate codes for each
 * colour channel, picks one per channel and scales it for a unorm target, while alpha goes its own
 * way through r2.w.
 */
#include "gpu/dxbc/reinterpret_shaders.h"

#include "gpu/dxbc/dxbc_container.h"

namespace dxbc {

std::vector<uint8_t> ReinterpretPixelShader() {
  Program p(D3D10_SB_PIXEL_SHADER);
  p.GlobalFlags(D3D10_SB_GLOBAL_FLAG_REFACTORING_ALLOWED);
  p.ConstantBuffer(0, 2, 2, 16, 4);  // b2, space 4
  p.Resource(0, D3D10_SB_RESOURCE_DIMENSION_TEXTURE2D, D3D10_SB_RETURN_TYPE_FLOAT, 0, kUnboundedRange, 0);
  p.InputPsSiv(0, kXY, kInterpolationLinearScreen, D3D10_SB_NAME_POSITION);
  p.Output(0, kXYZW);
  p.Temps(5);
  // r0 = the texel at the pixel position.
  p.Emit(D3D10_SB_OPCODE_FTOI, {TempDst(0, kXY), InputSrc(0, "xyxx")});
  // ld takes the mip level from the address's w component, so it has to be 0 before the load.
  p.Mov(TempDst(0, kZ | kW), ImmUint(0, 0, 0, 0));
  p.Mov(TempDst(1, kX), ConstantSrc(0, 2, 0, "xxxx"));
  const Operand slot = TempComponent(1, 'x');
  // The texel replaces the address in r0, which is not needed afterwards.
  p.Ld(TempDst(0, kXYZW), TempSrc(0), ResourceSrc(0, 0, &slot));
  // r1.xyz = min(max(c, 0), 31.875); max gives 0 for NaN.
  p.Emit(D3D10_SB_OPCODE_MAX, {TempDst(1, kXYZ), TempSrc(0, "xyzx"), ImmFloat(0, 0, 0, 0)});
  p.Emit(D3D10_SB_OPCODE_MIN, {TempDst(1, kXYZ), TempSrc(1, "xyzx"), ImmFloat(31.875f, 31.875f, 31.875f, 0)});
  // Small values: r2.xyz = floor(x * 512 + 0.5).
  p.Mad(TempDst(2, kXYZ), TempSrc(1, "xyzx"), ImmFloat(512, 512, 512, 0), ImmFloat(0.5f, 0.5f, 0.5f, 0));
  // Floor after adding 0.5 rounds to nearest: 0.1 gives 51.7 and so code 51.
  p.Emit(D3D10_SB_OPCODE_ROUND_NI, {TempDst(2, kXYZ), TempSrc(2, "xyzx")});
  p.Emit(D3D10_SB_OPCODE_FTOU, {TempDst(2, kXYZ), TempSrc(2, "xyzx")});
  // Others: r3.xyz = min(((bits + 0x8000) >> 16) - 0x3E00, 0x3FF).
  p.Emit(D3D10_SB_OPCODE_IADD, {TempDst(3, kXYZ), TempSrc(1, "xyzx"), ImmUint(0x8000, 0x8000, 0x8000, 0)});
  p.Emit(D3D10_SB_OPCODE_USHR, {TempDst(3, kXYZ), TempSrc(3, "xyzx"), ImmUint(16, 16, 16, 0)});
  p.Emit(D3D10_SB_OPCODE_IADD, {TempDst(3, kXYZ), TempSrc(3, "xyzx"),
                                ImmUint(0xFFFFC200, 0xFFFFC200, 0xFFFFC200, 0)});  // - 0x3E00
  // For small inputs the subtraction wraps: 0 becomes 0xFFFFC200 and is capped to 0x3FF. That
  // result is dropped, because movc takes r2 wherever x is below 0.25. For 1.0 the steps give
  // 0x3F80 - 0x3E00 = 0x180.
  p.Emit(D3D10_SB_OPCODE_UMIN, {TempDst(3, kXYZ), TempSrc(3, "xyzx"), ImmUint(0x3FF, 0x3FF, 0x3FF, 0)});
  // lt writes all ones or 0 per component, which movc then tests component by component.
  p.Emit(D3D10_SB_OPCODE_LT, {TempDst(4, kXYZ), TempSrc(1, "xyzx"), ImmFloat(0.25f, 0.25f, 0.25f, 0)});
  p.Emit(D3D10_SB_OPCODE_MOVC, {TempDst(2, kXYZ), TempSrc(4, "xyzx"), TempSrc(2, "xyzx"), TempSrc(3, "xyzx")});
  p.Emit(D3D10_SB_OPCODE_UTOF, {TempDst(2, kXYZ), TempSrc(2, "xyzx")});
  p.Mul(OutputDst(0, kXYZ), TempSrc(2, "xyzx"), ImmFloat(1 / 1023.0f, 1 / 1023.0f, 1 / 1023.0f, 0));
  // Alpha: round(saturate(a) * 3) / 3.
  p.Mov(TempDst(2, kW), TempSrc(0, "wwww"), true);
  p.Mul(TempDst(2, kW), TempSrc(2, "wwww"), ImmFloat(3.0f));
  // Ties go to the even integer: alpha 0.5 gives 1.5, then 2, and is written as 2/3.
  p.Emit(D3D10_SB_OPCODE_ROUND_NE, {TempDst(2, kW), TempSrc(2, "wwww")});
  p.Mul(OutputDst(0, kW), TempSrc(2, "wwww"), ImmFloat(1 / 3.0f));
  p.Ret();
  return WriteShader({{"SV_Position", 0, SystemValue::Position, kComponentFloat, 0, kXYZW, kXY}},
                     {{"SV_Target", 0, SystemValue::Target, kComponentFloat, 0, kXYZW, 0}}, p);
}

}  // namespace dxbc
