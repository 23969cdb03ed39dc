// Guest import arguments: registers hold 64-bit values; guest addresses,
// sizes and flags are their low 32 bits.
#pragma once
#include <cstdint>

inline uint32_t GuestArg32(uint64_t reg) { return static_cast<uint32_t>(reg); }

// The ninth argument word, from the caller's stack at r1 + 84; 0 when the
// stack isn't readable there.
uint32_t GuestNinthArg(uint64_t r1);
