/*
 * Reads and writes the bit fields of a hardware record byte by byte in big-endian order, whatever
 * the host's own order is. Get and Set go through Word and SetWord with the field's mask, and Set
 * rewrites the whole word, not just the field's bytes.
 */
#include "audio/xma/xma_hardware_context.h"

#include <cstring>

namespace xma {
namespace {
// Width 32 stands apart because 1u << 32 is undefined; shift 20 and width 1 give 0x00100000.
constexpr uint32_t Mask(Field f) { return f.width == 32 ? 0xFFFFFFFFu : ((1u << f.width) - 1) << f.shift; }
}  // namespace

uint32_t HardwareContext::Word(int n) const {
  const uint8_t* p = record_ + 4 * n;
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

void HardwareContext::SetWord(int n, uint32_t value) {
  uint8_t* p = record_ + 4 * n;
  p[0] = static_cast<uint8_t>(value >> 24);
  p[1] = static_cast<uint8_t>(value >> 16);
  p[2] = static_cast<uint8_t>(value >> 8);
  p[3] = static_cast<uint8_t>(value);
}

uint32_t HardwareContext::Get(Field f) const { return (Word(f.word) & Mask(f)) >> f.shift; }

void HardwareContext::Set(Field f, uint32_t value) {
  const uint32_t mask = Mask(f);
  // Surplus bits of the value are cut off: 0x25 in a 5-bit field at shift 0 stores 5.
  SetWord(f.word, (Word(f.word) & ~mask) | ((value << f.shift) & mask));
}

void HardwareContext::Clear() { std::memset(record_, 0, kHardwareContextBytes); }

uint32_t PhysicalAddressOf(uint32_t guest_address) {
  // 0xE0001000 gives 0x1000 + 0x1000 = 0x2000.
  return (guest_address & 0x1FFFFFFF) + (guest_address >= 0xE0000000 ? 0x1000 : 0);
}

uint32_t SampleRateOfCode(uint32_t code) {
  static constexpr uint32_t kRates[4] = {24000, 32000, 44100, 48000};
  return kRates[code & 3];
}

bool HasWorkForDecoder(const HardwareContext& record) {
  return record.Get(kOutputValid) && record.Get(kOutputReadOffset) == record.Get(kOutputWriteOffset) &&
         (record.Get(kInput0Valid) || record.Get(kInput1Valid));
}

}  // namespace xma
