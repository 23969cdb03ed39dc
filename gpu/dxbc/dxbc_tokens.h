// Numbers of the tokenized shader program (SHEX chunk) as the Windows Driver
// Kit's public tokenized-program format defines them: opcodes, operand types,
// index representations, system-value names and declaration fields. Only
// what the renderer's shaders use is named; more instructions are added by
// naming their opcode here (the builder encodes every arithmetic-shaped
// instruction the same way).
#pragma once
#include <cstdint>

namespace dxbc {

enum class Opcode : uint32_t {
  Add = 0,
  And = 1,
  Discard = 13,
  Div = 14,
  Dp2 = 15,
  Dp3 = 16,
  Dp4 = 17,
  Else = 18,
  EndIf = 21,
  Eq = 24,
  Exp = 25,
  Frc = 26,
  FtoI = 27,
  FtoU = 28,
  Ge = 29,
  IAdd = 30,
  If = 31,
  IEq = 32,
  IGe = 33,
  ILt = 34,
  IMad = 35,
  IMax = 36,
  IMin = 37,
  IMul = 38,
  INe = 39,
  INeg = 40,
  IShl = 41,
  IShr = 42,
  ItoF = 43,
  Ld = 45,
  Log = 47,
  Lt = 49,
  Mad = 50,
  Min = 51,
  Max = 52,
  Mov = 54,
  Movc = 55,
  Mul = 56,
  Ne = 57,
  Not = 59,
  Or = 60,
  Ret = 62,
  RoundNe = 64,
  RoundNi = 65,
  RoundPi = 66,
  RoundZ = 67,
  Rsq = 68,
  Sample = 69,
  SampleL = 72,
  Sqrt = 75,
  UDiv = 78,
  ULt = 79,
  UGe = 80,
  UMax = 83,
  UMin = 84,
  UShr = 85,
  UtoF = 86,
  Xor = 87,
  DclResource = 88,
  DclConstantBuffer = 89,
  DclSampler = 90,
  DclInput = 95,
  DclInputSgv = 96,
  DclInputSiv = 97,
  DclInputPs = 98,
  DclInputPsSgv = 99,
  DclInputPsSiv = 100,
  DclOutput = 101,
  DclOutputSgv = 102,
  DclOutputSiv = 103,
  DclTemps = 104,
  DclGlobalFlags = 106,
};

enum class OperandType : uint32_t {
  Temp = 0,
  Input = 1,
  Output = 2,
  Immediate32 = 4,
  Sampler = 6,
  Resource = 7,
  ConstantBuffer = 8,
  OutputDepth = 12,
  Null = 13,
};

// How one index of an operand is given.
enum class IndexKind : uint32_t { Immediate32 = 0, Relative = 2, Immediate32PlusRelative = 3 };

// System-value names of declarations (and of signature elements).
enum class SystemValue : uint32_t {
  Undefined = 0,
  Position = 1,
  VertexId = 6,
  InstanceId = 8,
  IsFrontFace = 9,
  Target = 64,  // signatures only
  Depth = 65,   // signatures only
};

// LinearScreen: linear in screen space, without the division by w.
enum class Interpolation : uint32_t { Constant = 1, Linear = 2, LinearCentroid = 3, LinearScreen = 4 };

enum class ResourceDimension : uint32_t { Texture2D = 3, Texture3D = 7, TextureCube = 8, Texture2DArray = 9 };

// Per-component return type of a resource declaration.
enum class ReturnType : uint32_t { Unorm = 1, Snorm = 2, Sint = 3, Uint = 4, Float = 5 };

enum class ProgramKind : uint32_t { Pixel = 0, Vertex = 1 };

// Opcode token fields.
constexpr uint32_t kOpcodeLengthShift = 24;
constexpr uint32_t kOpcodeControlShift = 11;
constexpr uint32_t kSaturate = 1u << 13;
constexpr uint32_t kTestNonZero = 1u << 18;
constexpr uint32_t kGlobalFlagRefactoringAllowed = 1u << 11;
constexpr uint32_t kConstantBufferDynamicIndexed = 1u << 11;
constexpr uint32_t kExtended = 1u << 31;

// Operand token fields.
constexpr uint32_t kComponents0 = 0, kComponents1 = 1, kComponents4 = 2;
constexpr uint32_t kSelectMask = 0, kSelectSwizzle = 1, kSelect1 = 2;
constexpr uint32_t kOperandTypeShift = 12;
constexpr uint32_t kIndexDimensionShift = 20;
constexpr uint32_t IndexKindShift(uint32_t dim) { return 22 + 3 * dim; }

// Extended operand token: a modifier.
constexpr uint32_t kExtendedOperandModifier = 1;
enum class Modifier : uint32_t { None = 0, Neg = 1, Abs = 2, AbsNeg = 3 };

constexpr uint32_t kUnboundedRange = 0xFFFFFFFF;

}  // namespace dxbc
