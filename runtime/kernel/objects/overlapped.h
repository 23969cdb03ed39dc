// Finishing a guest overlapped operation (XOVERLAPPED, 28 bytes, big-endian:
// +0 InternalLow result, +4 InternalHigh length, +12 hEvent,
// +16 pCompletionRoutine, +24 dwExtendedError).
#pragma once
#include <cstdint>

constexpr uint32_t kErrorIoPending = 997;

// Writes the length, the extended error (the result itself when it is
// 0xFFFFFFFF) and then the result, sets the record's event, and answers what
// the import returns: 997 with a record, the result without one.
uint32_t CompleteOverlapped(uint32_t overlapped, uint32_t result, uint32_t length,
                            uint32_t extended_error);
