// The mechanics behind the guest reservation (runtime/memory/guest_memory.h): making
// a 4 GB + 64 KB space with or without the aliased physical windows, and
// committing ranges of it. The process's own space is made once by
// ReserveGuestMemory; tests may make further spaces of their own.
#pragma once
#include <cstdint>

constexpr uint32_t kPhysicalWindowSize = 0x20000000;
constexpr uint32_t kPhysicalWindow64K = 0xA0000000;
constexpr uint32_t kPhysicalWindow16M = 0xC0000000;
constexpr uint32_t kPhysicalWindow4K = 0xE0000000;

enum class ReservationMode {
  kAliasedWindowsIfPossible,  // placeholders and one shared section, else plain
  kPlainOnly,                 // as on a system without VirtualAlloc2/MapViewOfFile3
};

struct GuestSpace {
  uint8_t* base = nullptr;  // null: no reservation could be made
  bool aliased = false;
};

// Makes a new space and logs "guest memory reserved at host %p%s". Nothing is
// released again: the space lives as long as the process.
GuestSpace ReserveGuestSpace(ReservationMode mode);

// Commits (read-write) the pages of guest [address, address + max(size, 1)),
// computed in 64 bits so a range past 4 GB is not wrapped. With aliased
// windows, addresses from 0xA0000000 on are committed already.
bool CommitGuestSpace(const GuestSpace& space, uint32_t guest_address, uint32_t size);
// Decommits the whole pages of the range; the aliased windows are left alone.
void DecommitGuestSpace(const GuestSpace& space, uint32_t guest_address, uint32_t size);
// Every page of [address, address + size) lies in the space and is committed.
bool GuestSpaceCommitted(const GuestSpace& space, uint64_t guest_address, uint64_t size);
// Where the committed read-write run of pages that holds the address ends
// (a guest address, exclusive, at most the end of the space); 0 when the
// address's page isn't committed or lies outside the space.
uint64_t GuestSpaceCommittedEnd(const GuestSpace& space, uint64_t guest_address);
