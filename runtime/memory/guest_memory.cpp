// The process's one guest reservation and its accessors.
#include "runtime/memory/guest_memory.h"

#include "runtime/memory/committed_pages.h"
#include "runtime/memory/guest_address_space.h"
#include "runtime/startup_steps.h"

namespace {
// Written once by ReserveGuestMemory on the main thread before any guest
// code runs; read-only afterwards.
GuestSpace g_space;
}  // namespace

uint8_t* guest_memory_detail::g_base = nullptr;

bool ReserveGuestMemory() {
  if (g_space.base) return true;
  g_space = ReserveGuestSpace(ReservationMode::kAliasedWindowsIfPossible);
  guest_memory_detail::g_base = g_space.base;
  return g_space.base != nullptr;
}

bool PhysicalWindowsAliased() { return g_space.aliased; }

bool GuestRangeValid(uint64_t guest_address, uint64_t size) {
  return guest_address <= kGuestReservationSize && size <= kGuestReservationSize - guest_address;
}

bool GuestRangeCommitted(uint64_t guest_address, uint64_t size) {
  return PagesMarkedCommitted(guest_address, size) || GuestSpaceCommitted(g_space, guest_address, size);
}

uint64_t GuestCommittedEnd(uint64_t guest_address) { return GuestSpaceCommittedEnd(g_space, guest_address); }

bool CommitGuestMemory(uint32_t guest_address, uint32_t size) {
  if (!CommitGuestSpace(g_space, guest_address, size)) return false;
  // The aliased windows are committed as one section: left to the system's answer.
  if (!(g_space.aliased && guest_address >= kPhysicalWindow64K)) MarkCommittedPages(guest_address, size);
  return true;
}

void DecommitGuestMemory(uint32_t guest_address, uint32_t size) {
  ForgetCommittedPages(guest_address, size);
  DecommitGuestSpace(g_space, guest_address, size);
}
