// Hexadecimal numbers in the shared text files: leading white space is
// skipped, an optional sign and "0x"/"0X" are accepted, digits (either case)
// are read up to the first other character. No digits gives 0, a value too
// large for the field gives all ones, a leading minus negates in the field's
// width.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct HexParse {
  uint64_t value = 0;
  size_t consumed = 0;  // characters used, 0 when no digit was read
};

HexParse ParseHex(std::string_view text, unsigned bits);
// The value of one hexadecimal digit (either case), -1 for any other byte.
int HexDigitValue(char c);
inline uint64_t ParseHex64(std::string_view text) { return ParseHex(text, 64).value; }
inline uint32_t ParseHex32(std::string_view text) {
  return static_cast<uint32_t>(ParseHex(text, 32).value);
}

// "%0*llX": upper-case digits, zero-padded to width.
std::string HexUpper(uint64_t value, int width);
// Exactly 16 upper-case hexadecimal digits.
bool IsUpperHex16(std::string_view text);
