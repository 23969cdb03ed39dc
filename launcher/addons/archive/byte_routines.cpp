/*
 * Converts numbers to and from bytes one byte at a time, so the host's byte order doesn't matter,
 * and adds zero padding and text replacement. The readers check their range first and leave
 * through Fail.
 */
#include "launcher/addons/archive/byte_routines.h"

#include <algorithm>

#include "launcher/addons/archive/addons_error.h"

namespace addons {

uint64_t ReadNumber(std::string_view bytes, uint64_t offset, unsigned width) {
  if (width > 8) Fail("a number wider than 8 bytes (" + std::to_string(width) + ")");
  // Compared by subtraction because offset + width could wrap: 2^64 - 1 plus 2 is 1, which would
  // pass.
  if (offset > bytes.size() || width > bytes.size() - offset) {
    Fail("a number past the end (" + std::to_string(offset) + " of " +
         std::to_string(bytes.size()) + ")");
  }
  uint64_t value = 0;
  for (unsigned i = 0; i < width; ++i) value |= uint64_t(uint8_t(bytes[offset + i])) << (8 * i);
  return value;
}

uint32_t ReadBigEndian(std::string_view bytes, uint64_t offset) {
  if (offset > bytes.size() || bytes.size() - offset < 4) {
    Fail("a big-endian number past the end (" + std::to_string(offset) + " of " +
         std::to_string(bytes.size()) + ")");
  }
  uint32_t value = 0;
  for (unsigned i = 0; i < 4; ++i) value = (value << 8) | uint8_t(bytes[offset + i]);
  return value;
}

void AppendBigEndian(std::string& bytes, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(char((value >> shift) & 0xFF));
}

void AppendLittleEndian(std::string& bytes, uint64_t value, unsigned width) {
  // Stopping at 8 keeps the shift below 64, where it would be undefined.
  for (unsigned i = 0; i < width && i < 8; ++i) bytes.push_back(char((value >> (8 * i)) & 0xFF));
}

void PadTo(uint64_t& position, std::ostream& stream, uint64_t target) {
  static const char kZeros[4096] = {};
  while (position < target) {
    const uint64_t n = std::min<uint64_t>(target - position, sizeof kZeros);
    stream.write(kZeros, std::streamsize(n));
    // Advances even when the stream has failed, so the loop ends; the caller tests the stream.
    position += n;
  }
}

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
  if (from.empty()) return std::string(text);
  std::string out;
  size_t at = 0;
  // Hits never overlap: "aaa" with "aa" to "b" gives "ba".
  for (size_t hit = text.find(from); hit != std::string_view::npos; hit = text.find(from, at)) {
    out.append(text.substr(at, hit - at));
    out.append(to);
    at = hit + from.size();
  }
  out.append(text.substr(at));
  return out;
}

}  // namespace addons
