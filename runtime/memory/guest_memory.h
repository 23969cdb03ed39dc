// The guest address space: one reservation of 4 GB + 64 KB whose start is
// GuestBase, the host address of guest address 0. Guest data is big-endian
// (runtime/memory/guest_bytes.h). Host code that reads or writes a guest range on a
// guest's behalf checks it first with GuestRangeValid or GuestRangeCommitted.
#pragma once
#include <cstdint>

constexpr uint64_t kGuestReservationSize = 0x100010000ull;

// Null until ReserveGuestMemory (runtime/startup_steps.h) has succeeded.
// Inline: every guest access of the host goes through it.
namespace guest_memory_detail {
extern uint8_t* g_base;  // written once by ReserveGuestMemory, before guest code runs
}
inline uint8_t* GuestBase() { return guest_memory_detail::g_base; }

inline uint8_t* GuestToHost(uint32_t guest_address) { return GuestBase() + guest_address; }

// [address, address + size) lies inside the reservation (64-bit arithmetic).
bool GuestRangeValid(uint64_t guest_address, uint64_t size);
// [address, address + size) lies inside the 32-bit guest space: a record
// there can be reached field by field with 32-bit guest addresses (address
// + 4 and so on) without wrapping to guest 0. The reservation's tail past
// 4 GB passes GuestRangeValid, not this.
inline bool GuestRangeInSpace(uint64_t guest_address, uint64_t size) {
  return guest_address <= 0x100000000ull && size <= 0x100000000ull - guest_address;
}
// ... and every page of it is committed (readable and writable).
bool GuestRangeCommitted(uint64_t guest_address, uint64_t size);
// The end (exclusive) of the committed run of pages holding the address; 0
// when its page isn't committed. Lets a caller check several nearby records
// with one query.
uint64_t GuestCommittedEnd(uint64_t guest_address);

// Makes [address, address + size) readable and writable (size 0 counts as 1).
bool CommitGuestMemory(uint32_t guest_address, uint32_t size);
// Decommits the whole 4 KB pages inside [address, address + size); the
// aliased physical windows are left alone (their section stays committed).
void DecommitGuestMemory(uint32_t guest_address, uint32_t size);
bool PhysicalWindowsAliased();

// Zeroed blocks of guest memory for host-made guest data; 0 when nothing fits.
uint32_t RuntimeHeapAlloc(uint32_t size, uint32_t alignment = 16);
void RuntimeHeapFree(uint32_t guest_address);
uint32_t PhysicalHeapAlloc(uint32_t size, uint32_t alignment, uint32_t protect);
// A physical (GPU) address to its guest address, 0 when the page is not allocated.
uint32_t PhysicalToGuest(uint32_t physical_address);
