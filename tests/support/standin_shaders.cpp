/*
 * Assembles small DXBC shaders instruction by instruction and wraps each in a container with its
 * input and output signatures. The vertex shader's outputs and the pixel shaders' shared input
 * signature describe the same registers, so they must be changed together.
 */
#include "tests/support/standin_shaders.h"

#include "gpu/dxbc/dxbc_container.h"

namespace testkit {
namespace {

using namespace dxbc;

std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// The register space shared by the constant buffers of the three shaders; b0, b1 and b2 within it
// keep them apart.
constexpr uint32_t kConstantSpace = 4;

}  // namespace

std::string StandinVertexShader() {
  Program p(D3D10_SB_VERTEX_SHADER);
  p.GlobalFlags(D3D10_SB_GLOBAL_FLAG_REFACTORING_ALLOWED);
  p.ConstantBuffer(0, 0, 0, 1, kConstantSpace);
  p.Input(0, kXYZW);
  p.Input(1, kXYZW);
  p.OutputSiv(0, kXYZW, D3D10_SB_NAME_POSITION);
  p.Output(1, kXYZW);
  p.Add(OutputDst(0, kXYZW), InputSrc(0), ConstantSrc(0, 0, 0));
  p.Mov(OutputDst(1, kXYZW), InputSrc(1));
  p.Ret();
  // The register numbers in these signatures must match the declarations above: POSITION and
  // SV_Position use register 0, TEXCOORD register 1.
  return Text(WriteShader({{"POSITION", 0, SystemValue::Undefined, kComponentFloat, 0, kXYZW, kXYZW},
                           {"TEXCOORD", 0, SystemValue::Undefined, kComponentFloat, 1, kXYZW, kXYZW}},
                          {{"SV_Position", 0, SystemValue::Position, kComponentFloat, 0, kXYZW, 0},
                           {"TEXCOORD", 0, SystemValue::Undefined, kComponentFloat, 1, kXYZW, 0}},
                          p));
}

namespace {

// Mirrors the vertex shader's outputs by name, register and components, as Direct3D needs for
// linking the two stages.
std::vector<SignatureElement> PixelInputs() {
  return {{"SV_Position", 0, SystemValue::Position, kComponentFloat, 0, kXYZW, 0},
          {"TEXCOORD", 0, SystemValue::Undefined, kComponentFloat, 1, kXYZW, kXY}};
}

std::vector<SignatureElement> PixelOutputs() {
  return {{"SV_Target", 0, SystemValue::Target, kComponentFloat, 0, kXYZW, 0}};
}

}  // namespace

std::string StandinColourPixelShader() {
  Program p(D3D10_SB_PIXEL_SHADER);
  p.GlobalFlags(D3D10_SB_GLOBAL_FLAG_REFACTORING_ALLOWED);
  p.ConstantBuffer(0, 1, 1, 1, kConstantSpace);
  p.Output(0, kXYZW);
  p.Mov(OutputDst(0, kXYZW), ConstantSrc(0, 1, 0));
  p.Ret();
  return Text(WriteShader(PixelInputs(), PixelOutputs(), p));
}

// n must be below 32: the buffer is declared with 32 vec4s and the sampler index is read from vec4
// 24 + n / 4. For n = 5 the texture index is lane y of vec4 1 (word 5) and the sampler index is
// lane y of vec4 25 (word 101).
std::string StandinTexturedPixelShader(uint32_t n) {
  Program p(D3D10_SB_PIXEL_SHADER);
  p.GlobalFlags(D3D10_SB_GLOBAL_FLAG_REFACTORING_ALLOWED);
  p.ConstantBuffer(0, 2, 2, 32, kConstantSpace);  // word 96 + n lies in vec4 24 + n / 4
  p.Resource(0, D3D10_SB_RESOURCE_DIMENSION_TEXTURE2D, D3D10_SB_RETURN_TYPE_FLOAT, 0, kUnboundedRange, 0);
  p.Sampler(0, 0, kUnboundedRange, 3);
  p.InputPs(1, kXY, D3D10_SB_INTERPOLATION_LINEAR);
  p.Output(0, kXYZW);
  p.Temps(2);
  const char* lane[4] = {"x", "y", "z", "w"};
  p.Mov(TempDst(0, kX), ConstantSrc(0, 2, n / 4, lane[n % 4]));
  p.Mov(TempDst(0, kY), ConstantSrc(0, 2, 24 + n / 4, lane[n % 4]));
  // The index operands are named locals because the sources below take their addresses.
  const Operand texture = TempComponent(0, 'x');
  const Operand sampler = TempComponent(0, 'y');
  p.Sample(TempDst(1, kXYZW), InputSrc(1, "xyxx"), ResourceSrc(0, 0, &texture), SamplerSrc(0, 0, &sampler));
  p.Mov(OutputDst(0, kXYZW), TempSrc(1));
  p.Ret();
  return Text(WriteShader(PixelInputs(), PixelOutputs(), p));
}

std::string StandinDxilContainer() {
  // A program chunk of the DXIL kind: its contents never matter, Direct3D 12
  // here refuses the container for the chunk alone.
  std::vector<uint8_t> body(64, 0);
  const char tag[] = "DXIL";
  // The tag goes after the two leading words of the program header. Four bytes are copied, without
  // the literal's terminator.
  for (int i = 0; i < 4; ++i) body[8 + i] = static_cast<uint8_t>(tag[i]);
  return Text(WriteContainer({{FourCC("ISGN"), WriteSignature({})},
                              {FourCC("OSGN"), WriteSignature({})},
                              {FourCC("DXIL"), body}}));
}

}  // namespace testkit
