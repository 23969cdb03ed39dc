// Bit-packed fields of a table row. A row is a string of bits numbered from
// 0, bit k being bit 7 - (k mod 8) of byte k div 8 (each byte's most
// significant bit first). A field is `width` (1..32) bits from `bit_offset`
// on, its first bit the most significant of the value.
#pragma once
#include <array>
#include <cstdint>
#include <cstring>
#include <utility>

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

// One field read from many rows (a column): the layout work is done once,
// and a field whose bytes and the three after its first lie inside the row
// is read with one 32-bit load.
class RowFieldReader {
 public:
  RowFieldReader(uint32_t bit_offset, uint32_t width, uint32_t row_size)
      : offset_(bit_offset), width_(width), byte_(bit_offset >> 3) {
    const uint32_t lead = bit_offset & 7u;
    one_load_ = width > 0 && lead + width <= 32 && uint64_t{byte_} + 4 <= row_size;
    shift_ = one_load_ ? 32u - lead - width : 0;
    mask_ = width >= 32 ? 0xFFFFFFFFu : (1u << width) - 1u;
  }
  uint32_t Read(const uint8_t* row) const {
    if (!one_load_) return ReadRowBits(row, offset_, width_);
    uint32_t word;
    std::memcpy(&word, row + byte_, 4);
    return (__builtin_bswap32(word) >> shift_) & mask_;
  }
  // fn(value) for the field of each of `rows` rows, `stride` bytes apart, in
  // row order; fn must not change the rows.
  // The one-load loop is made for each shift: a shift by a constant is one
  // instruction, a shift by a register several.
  template <typename Fn>
  void ForEachRow(const uint8_t* row, uint32_t rows, uint32_t stride, Fn&& fn) const {
    if (one_load_) {
      OneLoadLoops<Fn>(std::make_integer_sequence<uint32_t, 32>())[shift_](row + byte_, rows, stride,
                                                                           mask_, fn);
    } else {
      for (uint32_t r = 0; r < rows; ++r, row += stride) fn(ReadRowBits(row, offset_, width_));
    }
  }

 private:
  // Eight rows are read before fn sees their values: what fn stores (a sum
  // held in memory, say) can't then be a row byte to load again after each
  // value, so it stays in a register for the eight.
  template <typename Fn, uint32_t Shift>
  static void OneLoadLoop(const uint8_t* at, uint32_t rows, uint32_t stride, uint32_t mask, Fn& fn) {
    uint32_t r = 0;
    for (; r + 8 <= rows; r += 8, at += 8 * size_t{stride}) {
      uint32_t values[8];
#pragma GCC unroll 8
      for (uint32_t k = 0; k < 8; ++k) {
        uint32_t word;
        std::memcpy(&word, at + k * size_t{stride}, 4);
        values[k] = (__builtin_bswap32(word) >> Shift) & mask;
      }
#pragma GCC unroll 8
      for (uint32_t k = 0; k < 8; ++k) fn(values[k]);
    }
    for (; r < rows; ++r, at += stride) {
      uint32_t word;
      std::memcpy(&word, at, 4);
      fn((__builtin_bswap32(word) >> Shift) & mask);
    }
  }
  template <typename Fn, uint32_t... Shift>
  static constexpr auto OneLoadLoops(std::integer_sequence<uint32_t, Shift...>) {
    using Loop = void (*)(const uint8_t*, uint32_t, uint32_t, uint32_t, Fn&);
    return std::array<Loop, sizeof...(Shift)>{&OneLoadLoop<Fn, Shift>...};
  }

  uint32_t offset_, width_, byte_, shift_ = 0, mask_ = 0;
  bool one_load_ = false;
};

}  // namespace tdb
