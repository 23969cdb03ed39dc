// Guest events that host code makes and signals by handle: the network
// library's events and the completion events of overlapped operations.
#pragma once
#include <cstdint>

// A new handle to a new unnamed manual-reset event (type 0, not signalled)
// with a 16-byte guest header; 0 when the runtime heap has no room.
uint32_t CreateHostEvent();

// Sets (true) or clears the event a handle names and wakes its waiters when
// set; answers the previous state (false for a handle that names no event).
bool SetEventByHandle(uint32_t handle, bool state);
