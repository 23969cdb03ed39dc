// Builder of a shader model 5.1 tokenized program (the SHEX chunk's body):
// declarations first, then instructions, each as the opcode token (with its
// length) followed by its operands. Operands are built by the functions
// below; an instruction of arithmetic shape (destination, then sources) is
// written by Emit with its opcode (D3D10_SB_OPCODE_*), so a new instruction
// needs no new code here.
#pragma once
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "gpu/dxbc/dxbc_tokens.h"

namespace dxbc {

// Component masks of destinations and declarations.
constexpr uint8_t kX = 1, kY = 2, kZ = 4, kW = 8, kXY = 3, kXYZ = 7, kXYZW = 15;

// One operand: its token, an optional extended token and its indices.
struct Operand {
  std::vector<uint32_t> words;
};

// A swizzle written as up to four of the letters x, y, z, w ("xyzw",
// "xxxx", "x" = "xxxx"); anything else reads as x.
uint32_t Swizzle(const char* letters);

// Destinations.
Operand TempDst(uint32_t reg, uint8_t mask);
Operand OutputDst(uint32_t reg, uint8_t mask);
Operand OutputDepthDst();
Operand NullDst();
// Sources with a swizzle.
Operand TempSrc(uint32_t reg, const char* swizzle = "xyzw");
Operand InputSrc(uint32_t reg, const char* swizzle = "xyzw");
// Constant buffer range `id`, register `reg` of it (absolute, as declared by
// the range's bounds), vec4 element `element`.
Operand ConstantSrc(uint32_t id, uint32_t reg, uint32_t element, const char* swizzle = "xyzw");
// One component of a temp (the form a relative index takes).
Operand TempComponent(uint32_t reg, char component);
Operand ImmFloat(float x, float y, float z, float w);
Operand ImmFloat(float value);  // one component
Operand ImmUint(uint32_t x, uint32_t y, uint32_t z, uint32_t w);
Operand ImmUint(uint32_t value);
// Resource and sampler of range `id` at register `base` (absolute) plus, when
// `relative` is given, a dynamic index (for unbounded ranges).
Operand ResourceSrc(uint32_t id, uint32_t base, const Operand* relative = nullptr,
                    const char* swizzle = "xyzw");
Operand SamplerSrc(uint32_t id, uint32_t base, const Operand* relative = nullptr);
// Source modifiers.
Operand Neg(Operand source);
Operand Abs(Operand source);

class Program {
 public:
  explicit Program(D3D10_SB_TOKENIZED_PROGRAM_TYPE kind) : kind_(kind) {}
  D3D10_SB_TOKENIZED_PROGRAM_TYPE kind() const { return kind_; }

  // Declarations.
  void GlobalFlags(uint32_t flags);
  void Temps(uint32_t count);
  void Input(uint32_t reg, uint8_t mask);
  void InputSgv(uint32_t reg, uint8_t mask, D3D10_SB_NAME name);
  void InputPs(uint32_t reg, uint8_t mask, D3D10_SB_INTERPOLATION_MODE mode);
  void InputPsSiv(uint32_t reg, uint8_t mask, D3D10_SB_INTERPOLATION_MODE mode, D3D10_SB_NAME name);
  void Output(uint32_t reg, uint8_t mask);
  void OutputSiv(uint32_t reg, uint8_t mask, D3D10_SB_NAME name);
  void OutputDepth();
  // Range id of registers lower..upper (kUnboundedRange: unbounded) in space.
  void ConstantBuffer(uint32_t id, uint32_t lower, uint32_t upper, uint32_t vec4_count, uint32_t space,
                      bool dynamic_indexed = false);
  void Resource(uint32_t id, D3D10_SB_RESOURCE_DIMENSION dimension, D3D10_SB_RESOURCE_RETURN_TYPE type, uint32_t lower, uint32_t upper,
                uint32_t space);
  void Sampler(uint32_t id, uint32_t lower, uint32_t upper, uint32_t space);

  // Any instruction: opcode, control bits of the opcode token (made with the
  // ENCODE_* macros: saturate, test boolean ...) and its operands in order.
  void Emit(D3D10_SB_OPCODE_TYPE op, std::initializer_list<Operand> operands, uint32_t controls = 0);

  // The common ones.
  void Mov(const Operand& d, const Operand& s, bool saturate = false) {
    Emit(D3D10_SB_OPCODE_MOV, {d, s}, ENCODE_D3D10_SB_INSTRUCTION_SATURATE(saturate));
  }
  void Add(const Operand& d, const Operand& a, const Operand& b) { Emit(D3D10_SB_OPCODE_ADD, {d, a, b}); }
  void Mul(const Operand& d, const Operand& a, const Operand& b) { Emit(D3D10_SB_OPCODE_MUL, {d, a, b}); }
  void Mad(const Operand& d, const Operand& a, const Operand& b, const Operand& c) {
    Emit(D3D10_SB_OPCODE_MAD, {d, a, b, c});
  }
  // ld: texel address (x, y, level, unused) as integers.
  void Ld(const Operand& d, const Operand& address, const Operand& resource) {
    Emit(D3D10_SB_OPCODE_LD, {d, address, resource});
  }
  void Sample(const Operand& d, const Operand& coords, const Operand& resource, const Operand& sampler) {
    Emit(D3D10_SB_OPCODE_SAMPLE, {d, coords, resource, sampler});
  }
  void Ret() { Emit(D3D10_SB_OPCODE_RET, {}); }

  // Version token, length token, then the tokens.
  std::vector<uint32_t> Finish() const;

 private:
  void Token(uint32_t t) { tokens_.push_back(t); }
  void Append(const Operand& o) { tokens_.insert(tokens_.end(), o.words.begin(), o.words.end()); }
  void Begin(D3D10_SB_OPCODE_TYPE op, uint32_t controls);
  void End();

  D3D10_SB_TOKENIZED_PROGRAM_TYPE kind_;
  std::vector<uint32_t> tokens_;
  size_t open_ = 0;  // index of the opcode token being written
};

}  // namespace dxbc
