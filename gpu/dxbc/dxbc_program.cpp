/*
 * Encodes shader model 5.1 operands, declarations and instructions as 32-bit tokens. The free
 * functions build an Operand as a list of words, and the Program methods append those words to one
 * growing token vector. Each declaration or instruction runs between Begin, which writes the
 * opcode token, and End, which adds the length once it is known. Tokens keep the order of the
 * calls, so the caller must make the declarations before the instructions. Finish puts the version
 * and length in front and leaves the program as it was.
 */
#include "gpu/dxbc/dxbc_program.h"

#include <cstring>

namespace dxbc {
namespace {

uint32_t OperandToken(D3D10_SB_OPERAND_TYPE type, D3D10_SB_OPERAND_NUM_COMPONENTS components,
                      D3D10_SB_OPERAND_INDEX_DIMENSION dims) {
  return ENCODE_D3D10_SB_OPERAND_NUM_COMPONENTS(components) | ENCODE_D3D10_SB_OPERAND_TYPE(type) |
         ENCODE_D3D10_SB_OPERAND_INDEX_DIMENSION(dims);
}

// Four components selected by a write mask (kX ... kXYZW).
uint32_t MaskBits(uint8_t mask) {
  // The ENCODE macro expects the mask already in its place in the token, hence the shift of the
  // plain kX ... kW bits.
  return ENCODE_D3D10_SB_OPERAND_NUM_COMPONENTS(D3D10_SB_OPERAND_4_COMPONENT) |
         ENCODE_D3D10_SB_OPERAND_4_COMPONENT_SELECTION_MODE(D3D10_SB_OPERAND_4_COMPONENT_MASK_MODE) |
         ENCODE_D3D10_SB_OPERAND_4_COMPONENT_MASK(uint32_t{mask} << D3D10_SB_OPERAND_4_COMPONENT_MASK_SHIFT);
}

// Unpacks the four 2-bit fields made by Swizzle and puts them into the operand token in swizzle
// mode.
uint32_t SwizzleBits(const char* swizzle) {
  const uint32_t s = Swizzle(swizzle);
  return ENCODE_D3D10_SB_OPERAND_NUM_COMPONENTS(D3D10_SB_OPERAND_4_COMPONENT) |
         ENCODE_D3D10_SB_OPERAND_4_COMPONENT_SELECTION_MODE(D3D10_SB_OPERAND_4_COMPONENT_SWIZZLE_MODE) |
         ENCODE_D3D10_SB_OPERAND_4_COMPONENT_SWIZZLE(s & 3, s >> 2 & 3, s >> 4 & 3, s >> 6 & 3);
}

uint32_t ComponentIndex(char c) {
  switch (c) {
    case 'y': return 1;
    case 'z': return 2;
    case 'w': return 3;
    default: return 0;
  }
}

// A register of one immediate index.
Operand Register1D(D3D10_SB_OPERAND_TYPE type, uint32_t bits, uint32_t reg) {
  // The 0-component value adds no bits, so the component count already in bits survives the OR.
  return Operand{{bits | OperandToken(type, D3D10_SB_OPERAND_0_COMPONENT, D3D10_SB_OPERAND_INDEX_1D), reg}};
}

uint32_t Immediate(D3D10_SB_OPERAND_NUM_COMPONENTS components) {
  return OperandToken(D3D10_SB_OPERAND_TYPE_IMMEDIATE32, components, D3D10_SB_OPERAND_INDEX_0D);
}

// Copies the bit pattern; a cast would convert 1.0 to the integer 1 instead of 0x3f800000.
uint32_t FloatBits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}

// Declaration operand of a 5.1 range: id, lower and upper bound.
Operand RangeOperand(D3D10_SB_OPERAND_TYPE type, uint32_t component_bits, uint32_t id, uint32_t lower,
                     uint32_t upper) {
  // The three indices are the range id and its two bounds, so a single register has lower equal to
  // upper.
  return Operand{
      {component_bits | OperandToken(type, D3D10_SB_OPERAND_0_COMPONENT, D3D10_SB_OPERAND_INDEX_3D), id, lower, upper}};
}

Operand Indexed2D(D3D10_SB_OPERAND_TYPE type, uint32_t component_bits, uint32_t id, uint32_t base,
                  const Operand* relative) {
  Operand o;
  uint32_t token = component_bits | OperandToken(type, D3D10_SB_OPERAND_0_COMPONENT, D3D10_SB_OPERAND_INDEX_2D);
  // Only index 1, the register, becomes relative; the range id in index 0 stays immediate.
  if (relative) token |= ENCODE_D3D10_SB_OPERAND_INDEX_REPRESENTATION(1, D3D10_SB_OPERAND_INDEX_IMMEDIATE32_PLUS_RELATIVE);
  o.words = {token, id, base};
  // The words of the relative operand must directly follow the base they are added to.
  if (relative) o.words.insert(o.words.end(), relative->words.begin(), relative->words.end());
  return o;
}

// The modifier sits in an extended token right after the operand token, before the indices. The
// first word's extended bit announces it, and without that bit the modifier would be read as an
// index. An operand that is already extended keeps its length, as word 1 is overwritten.
Operand WithModifier(Operand source, D3D10_SB_OPERAND_MODIFIER m) {
  if (source.words.empty()) return source;
  const uint32_t modifier = ENCODE_D3D10_SB_EXTENDED_OPERAND_MODIFIER(m);
  if (DECODE_IS_D3D10_SB_OPERAND_EXTENDED(source.words[0])) {
    source.words[1] = modifier;
  } else {
    source.words[0] |= ENCODE_D3D10_SB_OPERAND_EXTENDED(1);
    source.words.insert(source.words.begin() + 1, modifier);
  }
  return source;
}

}  // namespace

// Packs two bits per component, the first letter lowest: "yzyy" is 1 | 2 << 2 | 1 << 4 | 1 << 6 =
// 89. A short string repeats its last letter, so "xy" reads as "xyyy". Null or an empty string
// gives 0, which is "xxxx", and letters past the fourth are ignored.
uint32_t Swizzle(const char* letters) {
  uint32_t c[4] = {0, 0, 0, 0};
  size_t n = letters ? std::strlen(letters) : 0;
  if (n > 4) n = 4;
  for (size_t i = 0; i < 4; ++i) c[i] = n == 0 ? 0 : ComponentIndex(letters[i < n ? i : n - 1]);
  if (n == 1) c[1] = c[2] = c[3] = c[0];
  return c[0] | c[1] << 2 | c[2] << 4 | c[3] << 6;
}

Operand TempDst(uint32_t reg, uint8_t mask) { return Register1D(D3D10_SB_OPERAND_TYPE_TEMP, MaskBits(mask), reg); }
Operand OutputDst(uint32_t reg, uint8_t mask) { return Register1D(D3D10_SB_OPERAND_TYPE_OUTPUT, MaskBits(mask), reg); }
// The depth output has no register number, so the operand is a single token without an index.
Operand OutputDepthDst() {
  return Operand{{OperandToken(D3D10_SB_OPERAND_TYPE_OUTPUT_DEPTH, D3D10_SB_OPERAND_1_COMPONENT, D3D10_SB_OPERAND_INDEX_0D)}};
}
Operand NullDst() {
  return Operand{{OperandToken(D3D10_SB_OPERAND_TYPE_NULL, D3D10_SB_OPERAND_0_COMPONENT, D3D10_SB_OPERAND_INDEX_0D)}};
}

Operand TempSrc(uint32_t reg, const char* swizzle) {
  return Register1D(D3D10_SB_OPERAND_TYPE_TEMP, SwizzleBits(swizzle), reg);
}
Operand InputSrc(uint32_t reg, const char* swizzle) {
  return Register1D(D3D10_SB_OPERAND_TYPE_INPUT, SwizzleBits(swizzle), reg);
}

// Uses three indices like the declaration, but here they mean range id, absolute register and vec4
// element.
Operand ConstantSrc(uint32_t id, uint32_t reg, uint32_t element, const char* swizzle) {
  return Operand{{SwizzleBits(swizzle) | OperandToken(D3D10_SB_OPERAND_TYPE_CONSTANT_BUFFER, D3D10_SB_OPERAND_0_COMPONENT,
                                                      D3D10_SB_OPERAND_INDEX_3D),
                  id, reg, element}};
}

// Selects a single component instead of a swizzle, so the operand yields one scalar, as an index
// needs.
Operand TempComponent(uint32_t reg, char component) {
  const uint32_t bits = ENCODE_D3D10_SB_OPERAND_NUM_COMPONENTS(D3D10_SB_OPERAND_4_COMPONENT) |
                        ENCODE_D3D10_SB_OPERAND_4_COMPONENT_SELECTION_MODE(D3D10_SB_OPERAND_4_COMPONENT_SELECT_1_MODE) |
                        ENCODE_D3D10_SB_OPERAND_4_COMPONENT_SELECT_1(ComponentIndex(component));
  return Register1D(D3D10_SB_OPERAND_TYPE_TEMP, bits, reg);
}

Operand ImmFloat(float x, float y, float z, float w) {
  return Operand{{Immediate(D3D10_SB_OPERAND_4_COMPONENT), FloatBits(x), FloatBits(y),
                  FloatBits(z), FloatBits(w)}};
}
// The one-component form carries one value word, where the form above carries four.
Operand ImmFloat(float value) {
  return Operand{{Immediate(D3D10_SB_OPERAND_1_COMPONENT), FloatBits(value)}};
}
Operand ImmUint(uint32_t x, uint32_t y, uint32_t z, uint32_t w) {
  return Operand{{Immediate(D3D10_SB_OPERAND_4_COMPONENT), x, y, z, w}};
}
Operand ImmUint(uint32_t value) { return Operand{{Immediate(D3D10_SB_OPERAND_1_COMPONENT), value}}; }

Operand ResourceSrc(uint32_t id, uint32_t base, const Operand* relative, const char* swizzle) {
  return Indexed2D(D3D10_SB_OPERAND_TYPE_RESOURCE, SwizzleBits(swizzle), id, base, relative);
}
// No component bits are set: the sampler operand has neither mask nor swizzle.
Operand SamplerSrc(uint32_t id, uint32_t base, const Operand* relative) {
  return Indexed2D(D3D10_SB_OPERAND_TYPE_SAMPLER, 0, id, base, relative);
}

Operand Neg(Operand source) { return WithModifier(std::move(source), D3D10_SB_OPERAND_MODIFIER_NEG); }
Operand Abs(Operand source) { return WithModifier(std::move(source), D3D10_SB_OPERAND_MODIFIER_ABS); }

// Remembers where the opcode token stands so that End can find it. There is one open_, so
// instructions can't be nested and each Begin needs its End before the next.
void Program::Begin(D3D10_SB_OPCODE_TYPE op, uint32_t controls) {
  open_ = tokens_.size();
  Token(ENCODE_D3D10_SB_OPCODE_TYPE(op) | controls);
}

// The length counts the opcode token itself. A mad with two register operands and two
// four-component immediates is 1 + 2 + 2 + 5 + 5 = 15 tokens. The value is ORed in, so it must be
// added just once.
void Program::End() {
  const uint32_t length = static_cast<uint32_t>(tokens_.size() - open_);
  tokens_[open_] |= ENCODE_D3D10_SB_TOKENIZED_INSTRUCTION_LENGTH(length);
}

void Program::GlobalFlags(uint32_t flags) {
  Begin(D3D10_SB_OPCODE_DCL_GLOBAL_FLAGS, ENCODE_D3D10_SB_GLOBAL_FLAGS(flags));
  End();
}

// The count is a plain token, not an operand; registers 0 to count - 1 are then available.
void Program::Temps(uint32_t count) {
  Begin(D3D10_SB_OPCODE_DCL_TEMPS, 0);
  Token(count);
  End();
}

void Program::Input(uint32_t reg, uint8_t mask) {
  Begin(D3D10_SB_OPCODE_DCL_INPUT, 0);
  Append(Register1D(D3D10_SB_OPERAND_TYPE_INPUT, MaskBits(mask), reg));
  End();
}

// The system value name follows the operand as a token of its own.
void Program::InputSgv(uint32_t reg, uint8_t mask, D3D10_SB_NAME name) {
  Begin(D3D10_SB_OPCODE_DCL_INPUT_SGV, 0);
  Append(Register1D(D3D10_SB_OPERAND_TYPE_INPUT, MaskBits(mask), reg));
  Token(ENCODE_D3D10_SB_NAME(name));
  End();
}

// The interpolation mode travels in the opcode token's control bits, not as an extra token.
void Program::InputPs(uint32_t reg, uint8_t mask, D3D10_SB_INTERPOLATION_MODE mode) {
  Begin(D3D10_SB_OPCODE_DCL_INPUT_PS, ENCODE_D3D10_SB_INPUT_INTERPOLATION_MODE(mode));
  Append(Register1D(D3D10_SB_OPERAND_TYPE_INPUT, MaskBits(mask), reg));
  End();
}

void Program::InputPsSiv(uint32_t reg, uint8_t mask, D3D10_SB_INTERPOLATION_MODE mode, D3D10_SB_NAME name) {
  Begin(D3D10_SB_OPCODE_DCL_INPUT_PS_SIV, ENCODE_D3D10_SB_INPUT_INTERPOLATION_MODE(mode));
  Append(Register1D(D3D10_SB_OPERAND_TYPE_INPUT, MaskBits(mask), reg));
  Token(ENCODE_D3D10_SB_NAME(name));
  End();
}

// Declares with the same operand that OutputDst gives to the instructions, so both encode the
// register alike.
void Program::Output(uint32_t reg, uint8_t mask) {
  Begin(D3D10_SB_OPCODE_DCL_OUTPUT, 0);
  Append(OutputDst(reg, mask));
  End();
}

void Program::OutputSiv(uint32_t reg, uint8_t mask, D3D10_SB_NAME name) {
  Begin(D3D10_SB_OPCODE_DCL_OUTPUT_SIV, 0);
  Append(OutputDst(reg, mask));
  Token(ENCODE_D3D10_SB_NAME(name));
  End();
}

void Program::OutputDepth() {
  Begin(D3D10_SB_OPCODE_DCL_OUTPUT, 0);
  Append(OutputDepthDst());
  End();
}

// The size and the register space follow the range operand in this order. ConstantBuffer(0, 2, 2,
// 16, 4) gives seven tokens: opcode, operand, 0, 2, 2, 16, 4.
void Program::ConstantBuffer(uint32_t id, uint32_t lower, uint32_t upper, uint32_t vec4_count, uint32_t space,
                             bool dynamic_indexed) {
  Begin(D3D10_SB_OPCODE_DCL_CONSTANT_BUFFER,
        ENCODE_D3D10_SB_D3D10_SB_CONSTANT_BUFFER_ACCESS_PATTERN(dynamic_indexed ? D3D10_SB_CONSTANT_BUFFER_DYNAMIC_INDEXED
                                                                                : D3D10_SB_CONSTANT_BUFFER_IMMEDIATE_INDEXED));
  Append(RangeOperand(D3D10_SB_OPERAND_TYPE_CONSTANT_BUFFER, SwizzleBits("xyzw"), id, lower, upper));
  Token(vec4_count);
  Token(space);
  End();
}

void Program::Resource(uint32_t id, D3D10_SB_RESOURCE_DIMENSION dimension, D3D10_SB_RESOURCE_RETURN_TYPE type,
                       uint32_t lower, uint32_t upper, uint32_t space) {
  Begin(D3D10_SB_OPCODE_DCL_RESOURCE, ENCODE_D3D10_SB_RESOURCE_DIMENSION(dimension));
  Append(RangeOperand(D3D10_SB_OPERAND_TYPE_RESOURCE, 0, id, lower, upper));
  // The return type is stored per component, so the one type is repeated for all four.
  Token(ENCODE_D3D10_SB_RESOURCE_RETURN_TYPE(type, 0) | ENCODE_D3D10_SB_RESOURCE_RETURN_TYPE(type, 1) |
        ENCODE_D3D10_SB_RESOURCE_RETURN_TYPE(type, 2) | ENCODE_D3D10_SB_RESOURCE_RETURN_TYPE(type, 3));
  Token(space);
  End();
}

// Has no size or type token, so the space directly follows the range operand.
void Program::Sampler(uint32_t id, uint32_t lower, uint32_t upper, uint32_t space) {
  Begin(D3D10_SB_OPCODE_DCL_SAMPLER, ENCODE_D3D10_SB_SAMPLER_MODE(D3D10_SB_SAMPLER_MODE_DEFAULT));
  Append(RangeOperand(D3D10_SB_OPERAND_TYPE_SAMPLER, 0, id, lower, upper));
  Token(space);
  End();
}

// Operands are appended as given, destination first; their number and kind aren't checked against
// the opcode.
void Program::Emit(D3D10_SB_OPCODE_TYPE op, std::initializer_list<Operand> operands, uint32_t controls) {
  Begin(op, controls);
  for (const Operand& o : operands) Append(o);
  End();
}

std::vector<uint32_t> Program::Finish() const {
  std::vector<uint32_t> out;
  out.reserve(tokens_.size() + 2);
  out.push_back(ENCODE_D3D10_SB_TOKENIZED_PROGRAM_VERSION_TOKEN(kind_, 5, 1));
  // The program length includes the version and length tokens: a program of a lone ret has length
  // 3.
  out.push_back(ENCODE_D3D10_SB_TOKENIZED_PROGRAM_LENGTH(static_cast<uint32_t>(tokens_.size() + 2)));
  out.insert(out.end(), tokens_.begin(), tokens_.end());
  return out;
}

}  // namespace dxbc
