// How the command processor reaches guest memory: every address a packet
// gives is physical. An address whose page is not allocated skips the access
// and logs "gpu: physical address %08X is not allocated", once per run of
// equal addresses.
#pragma once
#include <cstdint>

// The guest address of (physical with its low two bits cleared), or 0 after
// the not-allocated message.
uint32_t GpuGuestAddress(uint32_t physical);
// The guest address of [physical, physical + bytes) when every page of it is
// allocated and the pages follow each other in guest memory; 0 after the
// not-allocated message (for the first address) otherwise. physical's low
// two bits are cleared first; bytes 0 counts as 4.
uint32_t GpuGuestSpan(uint32_t physical, uint32_t bytes);
// The not-allocated message for an address (low two bits already cleared).
void ReportUnallocatedPhysical(uint32_t cleared);

// One word at a physical address whose low two bits are the endian mode;
// 0 when unallocated (with the message).
uint32_t ReadGpuMemoryWord(uint32_t address);
void WriteGpuMemoryWord(uint32_t address, uint32_t value);

// A register write with its side effects: constant-change counters, the
// cleared high bit of 0xA2F, and the write-back of the scratch registers.
// Indices above 0x7FFF are ignored.
void WriteGpuRegister(uint32_t index, uint32_t value);
// WriteGpuRegister(first + i, values[i]) for i = 0 .. count - 1, with the
// same effects; runs without special registers take a shorter path.
void WriteGpuRegisterRun(uint32_t first, const uint32_t* values, uint32_t count);
// The same with the values as big-endian words in guest memory.
void WriteGpuRegisterRunFromGuest(uint32_t first, const uint8_t* source, uint32_t count);
