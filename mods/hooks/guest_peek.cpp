/*
 * Copies guest memory out only after the whole range proves committed.
 */
#include "mods/hooks/guest_peek.h"

#include <cstring>

#include "runtime/memory/guest_bytes.h"
#include "runtime/memory/guest_memory.h"

namespace mods {

bool PeekGuestBytes(uint32_t address, void* out, uint32_t size) {
  if (GuestBase() == nullptr || !GuestRangeCommitted(address, size)) return false;
  std::memcpy(out, GuestToHost(address), size);
  return true;
}

// A result of 0 is ambiguous; PeekGuestBytes tells a stored zero from an unreadable word.
uint32_t PeekGuestWord(uint32_t address) {
  uint8_t bytes[4];
  return PeekGuestBytes(address, bytes, 4) ? LoadBE32(bytes) : 0;
}

}  // namespace mods
