// The guest's socket sets (u32 count, then 64 u32 handles, big-endian) and
// their host twins for select.
#pragma once
#include <winsock2.h>

#include <cstdint>
#include <map>

constexpr uint32_t kGuestFdSetHandles = 64;

// Fills a host set from the first min(count, 64) handles of the guest set at
// guest_set: unknown handles and repeats are left out, and each host socket
// added is recorded in `guests` (shared by the sets of one call). False when
// the guest set isn't in committed memory.
bool GuestFdSetToHost(uint32_t guest_set, fd_set* host, std::map<SOCKET, uint32_t>* guests);
