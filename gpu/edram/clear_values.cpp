/*
 * Converts clear colours to and from packed 32-bit EDRAM values. ConvertClearValue unpacks and
 * PackClearColour packs, both choosing the field layout by format number and sharing the 7e3
 * helpers for format 3. They differ on other formats: unpacking falls back to four 8-bit fields,
 * while packing refuses.
 */
#include "gpu/edram/clear_values.h"

#include <cmath>
#include <cstring>

namespace {

uint32_t FloatBits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}
float BitsFloat(uint32_t u) {
  float f;
  std::memcpy(&f, &u, 4);
  return f;
}

// Clamped to [0, 1] (NaN and values not above 0 give 0), scaled, rounded.
uint32_t Unorm(float c, uint32_t scale) {
  // Written as a negated comparison so that NaN, for which every ordered comparison is false, also
  // gives 0.
  if (!(c > 0.0f)) return 0;
  if (c > 1.0f) c = 1.0f;
  return static_cast<uint32_t>(c * static_cast<float>(scale) + 0.5f);
}

}  // namespace

float Decode7e3(uint32_t code) {
  const uint32_t e = (code >> 7) & 7;
  const uint32_t m = code & 0x7F;
  if (e == 0) return static_cast<float>(m) / 512.0f;
  // Restores the implicit leading 1: code 0x180 has e = 3 and m = 0, so 128 * 2^-7 = 1.0.
  return std::ldexp(static_cast<float>(128 + m), static_cast<int>(e) - 10);
}

uint32_t Encode7e3(float x) {
  if (!(x > 0.0f)) return 0;
  if (x > 31.875f) x = 31.875f;
  // A value just under 0.25 can round to 128 = 0x80, which is the code of 0.25 itself, so the two
  // ranges join without a gap.
  if (x < 0.25f) return static_cast<uint32_t>(std::lround(x * 512.0f));
  // Adding 0x8000 rounds at the lowest kept mantissa bit, and a carry runs on into the exponent as
  // it should. For 1.0, 0x3F80 - 0x3E00 = 0x180.
  const uint32_t code = ((FloatBits(x) + 0x8000) >> 16) - 0x3E00;
  return code > 0x3FF ? 0x3FF : code;
}

ClearColour ConvertClearValue(uint32_t v, uint32_t edram_format) {
  switch (edram_format) {
    case 14:
      return {BitsFloat(v), 0.0f, 0.0f, 1.0f};
    case 2:
      return {static_cast<float>(v & 0x3FF) / 1023.0f,
              static_cast<float>((v >> 10) & 0x3FF) / 1023.0f,
              static_cast<float>((v >> 20) & 0x3FF) / 1023.0f,
              static_cast<float>(v >> 30) / 3.0f};
    case 3:
      return {Decode7e3(v & 0x3FF), Decode7e3((v >> 10) & 0x3FF), Decode7e3((v >> 20) & 0x3FF),
              static_cast<float>(v >> 30) / 3.0f};
    default:
      // Unfolded codes land here too: 10, which FoldColourFormat maps to 2, is read as 8-bit
      // fields unless it is folded first.
      return {static_cast<float>(v & 0xFF) / 255.0f, static_cast<float>((v >> 8) & 0xFF) / 255.0f,
              static_cast<float>((v >> 16) & 0xFF) / 255.0f, static_cast<float>(v >> 24) / 255.0f};
  }
}

bool PackClearColour(const ClearColour& c, uint32_t edram_format, uint32_t& packed) {
  switch (edram_format) {
    case 0:
      packed = Unorm(c[0], 255) | Unorm(c[1], 255) << 8 | Unorm(c[2], 255) << 16 |
               Unorm(c[3], 255) << 24;
      return true;
    case 2:
      packed = Unorm(c[0], 1023) | Unorm(c[1], 1023) << 10 | Unorm(c[2], 1023) << 20 |
               Unorm(c[3], 3) << 30;
      return true;
    case 3:
      packed = Encode7e3(c[0]) | Encode7e3(c[1]) << 10 | Encode7e3(c[2]) << 20 |
               Unorm(c[3], 3) << 30;
      return true;
    case 14:
      packed = FloatBits(c[0]);
      return true;
    default:
      return false;
  }
}
