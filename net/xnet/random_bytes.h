// The network library's random source: one Mersenne Twister for the
// process, seeded once from the system's random number generator.
#pragma once
#include <cstdint>

// Writes count bytes at the guest address, each the low 8 bits of the next
// output of the engine, all under the engine's mutex (concurrent callers get
// disjoint parts of one sequence). The caller checks the range first.
void RandomBytes(uint32_t guest_address, uint32_t count);
