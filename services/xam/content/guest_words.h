// Single big-endian words the XAM imports read and write through guest
// pointers; a null or unreadable address is skipped (reads as 0).
#pragma once
#include <cstdint>

#include "runtime/memory/guest_bytes.h"
#include "runtime/memory/guest_memory.h"

inline void StoreGuestWord(uint32_t address, uint32_t value) {
  if (address != 0 && GuestRangeValid(address, 4)) StoreBE32(GuestToHost(address), value);
}

inline uint32_t LoadGuestWord(uint32_t address) {
  return (address != 0 && GuestRangeValid(address, 4)) ? LoadBE32(GuestToHost(address)) : 0;
}
