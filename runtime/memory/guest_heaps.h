// The three guest heaps (static objects, made on first use):
//   RuntimeHeap  0x20000000-0x40000000, 16-byte granules: host-made guest data,
//                pool and XAM allocations; never decommitted.
//   VirtualHeap  0x40000000-0x7F000000, 64 KB granules: NtAllocateVirtualMemory.
//   PhysicalHeap 0x10000-0x20000000 (physical offsets), 4 KB granules: the
//                console's physical memory, seen through the windows at
//                0xA0000000, 0xC0000000 and 0xE0000000.
#pragma once
#include "runtime/memory/guest_heap.h"

GuestHeap& RuntimeHeap();
GuestHeap& VirtualHeap();
GuestHeap& PhysicalHeap();
