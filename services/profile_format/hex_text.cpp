/*
 * Converts hexadecimal text to numbers and back. ParseHex is lenient and reports how much it used,
 * while IsUpperHex16 tests an exact shape for callers that must refuse what ParseHex would
 * forgive.
 */
#include "services/profile_format/hex_text.h"

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

namespace {
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
}  // namespace

HexParse ParseHex(std::string_view text, unsigned bits) {
  // Shifting a 64-bit value by 64 is undefined, so the full width gets its mask written out.
  const uint64_t limit = bits >= 64 ? ~0ull : ((1ull << bits) - 1);
  size_t i = 0;
  while (i < text.size() && IsSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // The prefix is skipped only when a digit follows it. For "0x" alone the 0 is read as the number
  // and consumed is 1.
  if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
      i + 2 < text.size() && HexDigitValue(text[i + 2]) >= 0) {
    i += 2;
  }
  uint64_t value = 0;
  bool overflow = false;
  const size_t first_digit = i;
  for (; i < text.size(); ++i) {
    const int d = HexDigitValue(text[i]);
    if (d < 0) break;
    // Tested before the shift: in 32 bits limit >> 4 is 0xFFFFFFF, so 0x10000000 followed by a
    // ninth digit overflows, while leading zeros never do.
    if (value > (limit >> 4)) overflow = true;
    value = (value << 4) | static_cast<uint64_t>(d);
    value &= limit;
  }
  HexParse out;
  // consumed stays 0 here even when blanks or a sign were skipped.
  if (i == first_digit) return out;
  out.consumed = i;
  if (overflow) {
    out.value = limit;
  } else {
    out.value = negative ? ((0 - value) & limit) : value;
  }
  return out;
}

std::string HexUpper(uint64_t value, int width) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  // The body runs once even for 0, which gives "0". width is only a minimum, so longer values keep
  // all their digits.
  do {
    out.insert(out.begin(), kDigits[value & 0xF]);
    value >>= 4;
  } while (value != 0);
  while (static_cast<int>(out.size()) < width) out.insert(out.begin(), '0');
  return out;
}

bool IsUpperHex16(std::string_view text) {
  if (text.size() != 16) return false;
  for (char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
  }
  return true;
}
