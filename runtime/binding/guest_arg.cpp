/*
 * Reads one stack-passed import argument out of guest memory.
 */
#include "runtime/binding/guest_arg.h"

#include "runtime/memory/guest_bytes.h"
#include "runtime/memory/guest_memory.h"

uint32_t GuestNinthArg(uint64_t r1) {
  // Summed in 64 bits, so a stack pointer near 4 GiB fails the range check and doesn't wrap to a
  // low address.
  const uint64_t address = static_cast<uint32_t>(r1) + 84ull;
  if (GuestBase() == nullptr || !GuestRangeValid(address, 4)) return 0;
  return LoadBE32(GuestToHost(static_cast<uint32_t>(address)));
}
