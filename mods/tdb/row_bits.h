// Bit-packed fields of a table row. A row is a string of bits numbered from
// 0, bit k being bit 7 - (k mod 8) of byte k div 8 (each byte's most
// significant bit first). A field is `width` (1..32) bits from `bit_offset`
// on, its first bit the most significant of the value.
#pragma once
#include <cstdint>

namespace tdb {

inline uint32_t ReadRowBits(const uint8_t* row, uint32_t bit_offset, uint32_t width) {
  if (width == 0) return 0;
  const uint8_t* p = row + (bit_offset >> 3);
  const uint32_t lead = bit_offset & 7u;
  const uint32_t bytes = (lead + width + 7u) >> 3;  // 1..5
  uint64_t v = 0;
  for (uint32_t i = 0; i < bytes; ++i) v = (v << 8) | p[i];
  v >>= bytes * 8u - lead - width;
  return static_cast<uint32_t>(v & ((uint64_t{1} << width) - 1u));
}

// Stores the low `width` bits of value; every other bit of the row keeps its value.
inline void WriteRowBits(uint8_t* row, uint32_t bit_offset, uint32_t width, uint32_t value) {
  if (width == 0) return;
  uint8_t* p = row + (bit_offset >> 3);
  const uint32_t lead = bit_offset & 7u;
  const uint32_t bytes = (lead + width + 7u) >> 3;
  const uint32_t shift = bytes * 8u - lead - width;
  const uint64_t mask = ((uint64_t{1} << width) - 1u) << shift;
  const uint64_t bits = (uint64_t{value} << shift) & mask;
  for (uint32_t i = 0; i < bytes; ++i) {
    const uint32_t s = (bytes - 1u - i) * 8u;
    const uint8_t m = static_cast<uint8_t>(mask >> s);
    p[i] = static_cast<uint8_t>((p[i] & ~m) | (static_cast<uint8_t>(bits >> s) & m));
  }
}

}  // namespace tdb
