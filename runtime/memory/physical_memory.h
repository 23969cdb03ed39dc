// The console's physical memory: blocks of the physical heap seen through one
// of the three windows (0xA0000000: 64 KB pages, 0xC0000000: 16 MB pages,
// 0xE0000000: 4 KB pages), and the page table that maps physical addresses
// (as the GPU and the game use them) back to guest addresses.
// PhysicalHeapAlloc and PhysicalToGuest are declared in guest_memory.h.
#pragma once
#include <cstdint>

constexpr uint32_t kPhysicalProtect64K = 0x20000000;  // protect bit: 64 KB pages
constexpr uint32_t kPhysicalProtect16M = 0x80000000;  // protect bit: 16 MB pages

// The physical address of a guest address: (g & 0x1FFFFFFF), plus 4 KB for
// the 4 KB window, whose blocks carry one extra page in front.
uint32_t PhysicalAddressOf(uint32_t guest_address);

// Frees the physical block seen at a window address (MmFreePhysicalMemory).
// Addresses below the windows are ignored.
void FreePhysicalMemory(uint32_t guest_address);
