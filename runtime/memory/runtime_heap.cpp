/*
 * Builds three guest heaps over separate address ranges, each on first use and never destroyed,
 * and hands out zeroed blocks from the runtime one.
 */
#include <cstring>

#include "runtime/memory/guest_heaps.h"
#include "runtime/memory/guest_memory.h"
#include "runtime/log/log.h"

GuestHeap& RuntimeHeap() {
  static GuestHeap* heap = new GuestHeap(0x20000000, 0x40000000, 16, false);
  return *heap;
}

GuestHeap& VirtualHeap() {
  static GuestHeap* heap = new GuestHeap(0x40000000, 0x7F000000, 0x10000, true);
  return *heap;
}

// Hands out offsets that PhysicalHeapAlloc adds to a window base; 0 lies outside the range and
// means failure.
GuestHeap& PhysicalHeap() {
  static GuestHeap* heap = new GuestHeap(0x10000, 0x20000000, 0x1000, true);
  return *heap;
}

uint32_t RuntimeHeapAlloc(uint32_t size, uint32_t alignment) {
  const uint32_t a = RuntimeHeap().Allocate(size, alignment, false);
  if (a == 0) {
    Log("memory: runtime heap exhausted (%X bytes)", size);
    return 0;
  }
  std::memset(GuestBase() + a, 0, size);
  return a;
}

void RuntimeHeapFree(uint32_t guest_address) {
  if (guest_address != 0) RuntimeHeap().Free(guest_address);
}
