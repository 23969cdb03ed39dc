/*
 * Copies a host text into a newly allocated guest block; the plain variant only supplies the
 * runtime heap as the allocator.
 */
#include "mods/tdb/guest_string.h"

#include <cstring>

#include "runtime/memory/guest_memory.h"

namespace tdb {
namespace {
uint32_t RuntimeHeapBlock(uint32_t size, uint32_t alignment) { return RuntimeHeapAlloc(size, alignment); }
}  // namespace

uint32_t MakeGuestStringWith(GuestAllocator allocate, std::string_view text, uint32_t minimum) {
  // Keeps the length plus one for the NUL from wrapping: 0xFFFFFFFF + 1 would ask for 0 bytes.
  if (text.size() >= 0xFFFFFFF0u) return 0;
  uint32_t size = static_cast<uint32_t>(text.size()) + 1u;
  if (size < minimum) size = minimum;
  const uint32_t address = allocate(size, 16);
  if (address == 0) return 0;
  std::memcpy(GuestToHost(address), text.data(), text.size());  // the zero fill ends it
  return address;
}

uint32_t MakeGuestString(std::string_view text, uint32_t minimum) {
  return MakeGuestStringWith(&RuntimeHeapBlock, text, minimum);
}

}  // namespace tdb
