/*
 * Converts one row of texels at a time along a path picked first by texel size and then by
 * conversion kind. Two-byte texels with a conversion go through a table that holds the result for
 * every 16-bit value, so the per-texel work is a load, an optional byte swap and a lookup. Depth
 * words are converted one by one, and the rest is treated as a run of 32-bit words whatever the
 * texel size. The single-texel functions fill those tables.
 */
#include "gpu/shaders/texel_convert.h"

#include <cstring>
#include <vector>

#include "gpu/gpu_endian.h"

namespace {

// Adding half the divisor rounds to nearest: 16 gives (4080 + 15) / 31 = 132, where plain division
// would give 131, and 31 still gives exactly 255.
inline uint32_t Expand5(uint32_t v) { return (v * 255 + 15) / 31; }
inline uint32_t Expand6(uint32_t v) { return (v * 255 + 31) / 63; }

inline uint16_t Load16(const uint8_t* p, uint32_t endian) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  const uint32_t mode = endian & 3;
  return (mode == 1 || mode == 2) ? __builtin_bswap16(v) : v;
}

// Every 16-bit value expanded once (256 KiB a kind), built on first use.
template <uint32_t (*Convert)(uint16_t)>
const uint32_t* ExpansionTable() {
  // A static local is initialised once even when several threads arrive together, and the vector
  // is never resized afterwards, so the returned pointer stays valid.
  static const std::vector<uint32_t> table = [] {
    std::vector<uint32_t> t(65536);
    for (uint32_t v = 0; v < 65536; ++v) t[v] = Convert(static_cast<uint16_t>(v));
    return t;
  }();
  return table.data();
}

// Output is twice as wide as input, so the buffers must not overlap: writing texel 0 in place
// would destroy source texel 1 before it is read.
template <uint32_t (*Convert)(uint16_t), bool Swap>
void Convert16Rows(const uint8_t* src, uint8_t* dst, uint32_t count) {
  const uint32_t* table = ExpansionTable<Convert>();
  for (uint32_t i = 0; i < count; ++i) {
    uint16_t v;
    std::memcpy(&v, src + i * 2, 2);
    if constexpr (Swap) v = __builtin_bswap16(v);
    std::memcpy(dst + i * 4, &table[v], 4);
  }
}

template <uint32_t (*Convert)(uint16_t)>
void Convert16(const uint8_t* src, uint8_t* dst, uint32_t count, uint32_t endian) {
  const uint32_t mode = endian & 3;
  if (mode == 1 || mode == 2)
    Convert16Rows<Convert, true>(src, dst, count);
  else
    Convert16Rows<Convert, false>(src, dst, count);
}

}  // namespace

// The lowest field lands in the lowest output byte and the top field in bits 16-23, so 0xF800
// becomes 0xFFFF0000.
uint32_t Rgb565ToRgba8(uint16_t v) {
  return Expand5(v & 0x1F) | Expand6((v >> 5) & 0x3F) << 8 | Expand5(v >> 11) << 16 | 0xFF000000u;
}

uint32_t Argb1555ToRgba8(uint16_t v) {
  return Expand5(v & 0x1F) | Expand5((v >> 5) & 0x1F) << 8 | Expand5((v >> 10) & 0x1F) << 16 |
         ((v & 0x8000) ? 0xFF000000u : 0u);
}

// Multiplying by 17 repeats the nibble, so 0xA becomes 0xAA and 0xF becomes 0xFF. The unsigned 17u
// keeps the shift into bit 31 out of signed arithmetic.
uint32_t Argb4444ToRgba8(uint16_t v) {
  return (v & 0xF) * 17 | ((v >> 4) & 0xF) * 17 << 8 | ((v >> 8) & 0xF) * 17 << 16 |
         ((v >> 12) & 0xF) * 17u << 24;
}

const uint32_t* Expansion16Table(ConversionKind kind) {
  switch (kind) {
    case ConversionKind::Rgb565ToRgba8: return ExpansionTable<Rgb565ToRgba8>();
    case ConversionKind::Argb1555ToRgba8: return ExpansionTable<Argb1555ToRgba8>();
    case ConversionKind::Argb4444ToRgba8: return ExpansionTable<Argb4444ToRgba8>();
    default: return nullptr;
  }
}

// Depth is the upper 24 bits once the word is swapped; dividing by 2^24 - 1 maps 0xFFFFFF to
// exactly 1.0.
float Depth24ToFloat(uint32_t word, uint32_t endian) {
  return static_cast<float>(GpuEndianSwap(word, endian) >> 8) / 16777215.0f;
}

void ConvertTexelRow(ConversionKind kind, uint32_t source_bytes, uint32_t endian,
                     const uint8_t* src, uint8_t* dst, uint32_t count) {
  if (source_bytes == 1) {
    if (src != dst) std::memmove(dst, src, count);
    return;
  }
  if (source_bytes == 2) {
    switch (kind) {
      case ConversionKind::Rgb565ToRgba8:
        return Convert16<Rgb565ToRgba8>(src, dst, count, endian);
      case ConversionKind::Argb1555ToRgba8:
        return Convert16<Argb1555ToRgba8>(src, dst, count, endian);
      case ConversionKind::Argb4444ToRgba8:
        return Convert16<Argb4444ToRgba8>(src, dst, count, endian);
      default:
        // Any other kind, CopySwapRedBlue included, only has its bytes put in order here; red and
        // blue are not exchanged in two-byte texels.
        for (uint32_t i = 0; i < count; ++i) {
          const uint16_t v = Load16(src + i * 2, endian);
          std::memcpy(dst + i * 2, &v, 2);
        }
        return;
    }
  }
  if (kind == ConversionKind::Depth24ToFloat) {
    for (uint32_t i = 0; i < count; ++i) {
      uint32_t w;
      std::memcpy(&w, src + uint64_t{i} * source_bytes, 4);
      const float f = Depth24ToFloat(w, endian);
      std::memcpy(dst + i * 4, &f, 4);
    }
    return;
  }
  // Whole 32-bit words swapped by the endian mode; red and blue exchanged
  // for textures whose resolves hold them swapped.
  const bool swap_rb = kind == ConversionKind::CopySwapRedBlue;
  const uint64_t bytes = uint64_t{count} * source_bytes;
  uint64_t i = 0;
  // Two words go per step and the loop below takes an odd last one: three 4-byte texels are 12
  // bytes, one step of 8 and one of 4. Each step reads before it writes the same offsets, which is
  // what makes in-place conversion work.
  for (; i + 8 <= bytes; i += 8) {
    uint64_t v;
    std::memcpy(&v, src + i, 8);
    v = GpuEndianSwapPair(v, endian);
    if (swap_rb) v = SwapRedBluePair(v);
    std::memcpy(dst + i, &v, 8);
  }
  for (; i + 4 <= bytes; i += 4) {
    uint32_t v;
    std::memcpy(&v, src + i, 4);
    v = GpuEndianSwap(v, endian);
    if (swap_rb) v = SwapRedBlue(v);
    std::memcpy(dst + i, &v, 4);
  }
}
