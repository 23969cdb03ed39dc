#include "gpu/dxbc/dxbc_program.h"

#include <cstring>

namespace dxbc {
namespace {

uint32_t OperandToken(OperandType type, uint32_t components, uint32_t dims) {
  return components | static_cast<uint32_t>(type) << kOperandTypeShift | dims << kIndexDimensionShift;
}

uint32_t MaskBits(uint8_t mask) { return kComponents4 | kSelectMask << 2 | uint32_t{mask & 15u} << 4; }
uint32_t SwizzleBits(const char* swizzle) { return kComponents4 | kSelectSwizzle << 2 | Swizzle(swizzle) << 4; }

uint32_t ComponentIndex(char c) {
  switch (c) {
    case 'y': return 1;
    case 'z': return 2;
    case 'w': return 3;
    default: return 0;
  }
}

// A register of one immediate index.
Operand Register1D(OperandType type, uint32_t bits, uint32_t reg) {
  return Operand{{bits | OperandToken(type, 0, 1), reg}};
}

uint32_t FloatBits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}

// Declaration operand of a 5.1 range: id, lower and upper bound.
Operand RangeOperand(OperandType type, uint32_t component_bits, uint32_t id, uint32_t lower, uint32_t upper) {
  return Operand{{component_bits | OperandToken(type, 0, 3), id, lower, upper}};
}

Operand Indexed2D(OperandType type, uint32_t component_bits, uint32_t id, uint32_t base, const Operand* relative) {
  Operand o;
  uint32_t token = component_bits | OperandToken(type, 0, 2);
  if (relative) token |= static_cast<uint32_t>(IndexKind::Immediate32PlusRelative) << IndexKindShift(1);
  o.words = {token, id, base};
  if (relative) o.words.insert(o.words.end(), relative->words.begin(), relative->words.end());
  return o;
}

Operand WithModifier(Operand source, Modifier m) {
  if (source.words.empty()) return source;
  if (source.words[0] & kExtended) {
    source.words[1] = kExtendedOperandModifier | static_cast<uint32_t>(m) << 6;
  } else {
    source.words[0] |= kExtended;
    source.words.insert(source.words.begin() + 1, kExtendedOperandModifier | static_cast<uint32_t>(m) << 6);
  }
  return source;
}

}  // namespace

uint32_t Swizzle(const char* letters) {
  uint32_t c[4] = {0, 0, 0, 0};
  size_t n = letters ? std::strlen(letters) : 0;
  if (n > 4) n = 4;
  for (size_t i = 0; i < 4; ++i) c[i] = n == 0 ? 0 : ComponentIndex(letters[i < n ? i : n - 1]);
  if (n == 1) c[1] = c[2] = c[3] = c[0];
  return c[0] | c[1] << 2 | c[2] << 4 | c[3] << 6;
}

Operand TempDst(uint32_t reg, uint8_t mask) { return Register1D(OperandType::Temp, MaskBits(mask), reg); }
Operand OutputDst(uint32_t reg, uint8_t mask) { return Register1D(OperandType::Output, MaskBits(mask), reg); }
Operand OutputDepthDst() { return Operand{{OperandToken(OperandType::OutputDepth, kComponents1, 0)}}; }
Operand NullDst() { return Operand{{OperandToken(OperandType::Null, kComponents0, 0)}}; }

Operand TempSrc(uint32_t reg, const char* swizzle) {
  return Register1D(OperandType::Temp, SwizzleBits(swizzle), reg);
}
Operand InputSrc(uint32_t reg, const char* swizzle) {
  return Register1D(OperandType::Input, SwizzleBits(swizzle), reg);
}

Operand ConstantSrc(uint32_t id, uint32_t reg, uint32_t element, const char* swizzle) {
  return Operand{{SwizzleBits(swizzle) | OperandToken(OperandType::ConstantBuffer, 0, 3), id, reg, element}};
}

Operand TempComponent(uint32_t reg, char component) {
  const uint32_t bits = kComponents4 | kSelect1 << 2 | ComponentIndex(component) << 4;
  return Register1D(OperandType::Temp, bits, reg);
}

Operand ImmFloat(float x, float y, float z, float w) {
  return Operand{{OperandToken(OperandType::Immediate32, kComponents4, 0), FloatBits(x), FloatBits(y),
                  FloatBits(z), FloatBits(w)}};
}
Operand ImmFloat(float value) {
  return Operand{{OperandToken(OperandType::Immediate32, kComponents1, 0), FloatBits(value)}};
}
Operand ImmUint(uint32_t x, uint32_t y, uint32_t z, uint32_t w) {
  return Operand{{OperandToken(OperandType::Immediate32, kComponents4, 0), x, y, z, w}};
}
Operand ImmUint(uint32_t value) { return Operand{{OperandToken(OperandType::Immediate32, kComponents1, 0), value}}; }

Operand ResourceSrc(uint32_t id, uint32_t base, const Operand* relative, const char* swizzle) {
  return Indexed2D(OperandType::Resource, SwizzleBits(swizzle), id, base, relative);
}
Operand SamplerSrc(uint32_t id, uint32_t base, const Operand* relative) {
  return Indexed2D(OperandType::Sampler, kComponents0, id, base, relative);
}

Operand Neg(Operand source) { return WithModifier(std::move(source), Modifier::Neg); }
Operand Abs(Operand source) { return WithModifier(std::move(source), Modifier::Abs); }

void Program::Begin(Opcode op, uint32_t controls) {
  open_ = tokens_.size();
  Token(static_cast<uint32_t>(op) | controls);
}

void Program::End() {
  const uint32_t length = static_cast<uint32_t>(tokens_.size() - open_);
  tokens_[open_] |= length << kOpcodeLengthShift;
}

void Program::GlobalFlags(uint32_t flags) {
  Begin(Opcode::DclGlobalFlags, flags);
  End();
}

void Program::Temps(uint32_t count) {
  Begin(Opcode::DclTemps, 0);
  Token(count);
  End();
}

void Program::Input(uint32_t reg, uint8_t mask) {
  Begin(Opcode::DclInput, 0);
  Append(Register1D(OperandType::Input, MaskBits(mask), reg));
  End();
}

void Program::InputSgv(uint32_t reg, uint8_t mask, SystemValue name) {
  Begin(Opcode::DclInputSgv, 0);
  Append(Register1D(OperandType::Input, MaskBits(mask), reg));
  Token(static_cast<uint32_t>(name));
  End();
}

void Program::InputPs(uint32_t reg, uint8_t mask, Interpolation mode) {
  Begin(Opcode::DclInputPs, static_cast<uint32_t>(mode) << kOpcodeControlShift);
  Append(Register1D(OperandType::Input, MaskBits(mask), reg));
  End();
}

void Program::InputPsSiv(uint32_t reg, uint8_t mask, Interpolation mode, SystemValue name) {
  Begin(Opcode::DclInputPsSiv, static_cast<uint32_t>(mode) << kOpcodeControlShift);
  Append(Register1D(OperandType::Input, MaskBits(mask), reg));
  Token(static_cast<uint32_t>(name));
  End();
}

void Program::Output(uint32_t reg, uint8_t mask) {
  Begin(Opcode::DclOutput, 0);
  Append(OutputDst(reg, mask));
  End();
}

void Program::OutputSiv(uint32_t reg, uint8_t mask, SystemValue name) {
  Begin(Opcode::DclOutputSiv, 0);
  Append(OutputDst(reg, mask));
  Token(static_cast<uint32_t>(name));
  End();
}

void Program::OutputDepth() {
  Begin(Opcode::DclOutput, 0);
  Append(OutputDepthDst());
  End();
}

void Program::ConstantBuffer(uint32_t id, uint32_t lower, uint32_t upper, uint32_t vec4_count, uint32_t space,
                             bool dynamic_indexed) {
  Begin(Opcode::DclConstantBuffer, dynamic_indexed ? kConstantBufferDynamicIndexed : 0);
  Append(RangeOperand(OperandType::ConstantBuffer, SwizzleBits("xyzw"), id, lower, upper));
  Token(vec4_count);
  Token(space);
  End();
}

void Program::Resource(uint32_t id, ResourceDimension dimension, ReturnType type, uint32_t lower, uint32_t upper,
                       uint32_t space) {
  Begin(Opcode::DclResource, static_cast<uint32_t>(dimension) << kOpcodeControlShift);
  Append(RangeOperand(OperandType::Resource, kComponents0, id, lower, upper));
  const uint32_t t = static_cast<uint32_t>(type);
  Token(t | t << 4 | t << 8 | t << 12);
  Token(space);
  End();
}

void Program::Sampler(uint32_t id, uint32_t lower, uint32_t upper, uint32_t space) {
  Begin(Opcode::DclSampler, 0);
  Append(RangeOperand(OperandType::Sampler, kComponents0, id, lower, upper));
  Token(space);
  End();
}

void Program::Emit(Opcode op, std::initializer_list<Operand> operands, uint32_t controls) {
  Begin(op, controls);
  for (const Operand& o : operands) Append(o);
  End();
}

std::vector<uint32_t> Program::Finish() const {
  std::vector<uint32_t> out;
  out.reserve(tokens_.size() + 2);
  out.push_back(static_cast<uint32_t>(kind_) << 16 | 5u << 4 | 1u);
  out.push_back(static_cast<uint32_t>(tokens_.size() + 2));
  out.insert(out.end(), tokens_.begin(), tokens_.end());
  return out;
}

}  // namespace dxbc
