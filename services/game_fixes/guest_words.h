// Reads and writes of the guest records that game code hands the fixes. A
// record may point anywhere, so every value is touched only when its bytes
// are committed; a read that can't be done says so instead of faulting.
#pragma once
#include <cstdint>

#include "runtime/memory/committed_pages.h"
#include "runtime/memory/guest_bytes.h"
#include "runtime/memory/guest_memory.h"

namespace fixes {

// The page map answers the common case (a value inside one marked page)
// in one load; ranges across pages, and pages the map doesn't mark, are
// checked the long way.
inline bool Committed(uint64_t address, uint64_t size) {
  return OnePageMarkedCommitted(address, size) || GuestRangeCommitted(address, size);
}

inline bool Read32(uint32_t address, uint32_t& value) {
  if (!Committed(address, 4)) return false;
  value = LoadBE32(GuestToHost(address));
  return true;
}
inline bool Read8(uint32_t address, uint8_t& value) {
  if (!Committed(address, 1)) return false;
  value = LoadBE8(GuestToHost(address));
  return true;
}
// The word, or 0 when it can't be read.
inline uint32_t Read32OrZero(uint32_t address) {
  uint32_t value = 0;
  return Read32(address, value) ? value : 0;
}
inline bool Write32(uint32_t address, uint32_t value) {
  if (!Committed(address, 4)) return false;
  StoreBE32(GuestToHost(address), value);
  return true;
}

}  // namespace fixes
