// The GPU's endian modes. Every GPU-side access to guest memory carries a
// 2-bit mode (from an address, a fetch constant or a copy description) that
// says how the bytes of each 32-bit word are ordered.
#pragma once
#include <cstdint>

// Applies endian mode (only its low 2 bits count) to a 32-bit value whose
// bytes, most significant first, are b3 b2 b1 b0:
//   0 unchanged, 1 bytes exchanged within each 16-bit half (b2 b3 b0 b1),
//   2 all four reversed (b0 b1 b2 b3), 3 the 16-bit halves exchanged (b1 b0 b3 b2).
inline uint32_t GpuEndianSwap(uint32_t value, uint32_t mode) {
  switch (mode & 3) {
    case 1:
      return ((value >> 8) & 0x00FF00FFu) | ((value << 8) & 0xFF00FF00u);
    case 2:
      return __builtin_bswap32(value);
    case 3:
      return (value >> 16) | (value << 16);
    default:
      return value;
  }
}

// The same swap applied to both 32-bit words of a 64-bit value.
inline uint64_t GpuEndianSwapPair(uint64_t value, uint32_t mode) {
  switch (mode & 3) {
    case 1:
      return ((value >> 8) & 0x00FF00FF00FF00FFull) | ((value << 8) & 0xFF00FF00FF00FF00ull);
    case 2: {
      const uint64_t r = __builtin_bswap64(value);
      return (r >> 32) | (r << 32);
    }
    case 3:
      return ((value >> 16) & 0x0000FFFF0000FFFFull) | ((value << 16) & 0xFFFF0000FFFF0000ull);
    default:
      return value;
  }
}

// Exchanges the lowest and third-lowest bytes of each 32-bit word (red and
// blue of an 8_8_8_8 texel).
inline uint32_t SwapRedBlue(uint32_t v) {
  return ((v >> 16) & 0xFFu) | (v & 0xFF00FF00u) | ((v & 0xFFu) << 16);
}
inline uint64_t SwapRedBluePair(uint64_t v) {
  return ((v >> 16) & 0x000000FF000000FFull) | (v & 0xFF00FF00FF00FF00ull) |
         ((v & 0x000000FF000000FFull) << 16);
}

// The pair swap with the mode (and the red/blue exchange, done before the
// swap) fixed at compile time, for row loops.
template <uint32_t Mode, bool SwapRB>
inline uint64_t TransformPairT(uint64_t v) {
  if constexpr (Mode == 2 && SwapRB) {
    // r g b a -> a r g b: each word rotated left by one byte.
    return ((v << 8) & 0xFFFFFF00FFFFFF00ull) | ((v >> 24) & 0x000000FF000000FFull);
  }
  if constexpr (SwapRB) v = SwapRedBluePair(v);
  if constexpr (Mode == 1) {
    return ((v >> 8) & 0x00FF00FF00FF00FFull) | ((v << 8) & 0xFF00FF00FF00FF00ull);
  } else if constexpr (Mode == 2) {
    const uint64_t r = __builtin_bswap64(v);
    return (r >> 32) | (r << 32);
  } else if constexpr (Mode == 3) {
    return ((v >> 16) & 0x0000FFFF0000FFFFull) | ((v << 16) & 0xFFFF0000FFFF0000ull);
  } else {
    return v;
  }
}

// Calls f.template operator()<Mode, SwapRB>() with the runtime values made
// compile-time ones.
template <typename F>
inline void DispatchEndian(uint32_t mode, bool swap_rb, F&& f) {
  switch ((mode & 3) | (swap_rb ? 4 : 0)) {
    case 0: return f.template operator()<0, false>();
    case 1: return f.template operator()<1, false>();
    case 2: return f.template operator()<2, false>();
    case 3: return f.template operator()<3, false>();
    case 4: return f.template operator()<0, true>();
    case 5: return f.template operator()<1, true>();
    case 6: return f.template operator()<2, true>();
    default: return f.template operator()<3, true>();
  }
}
