// Per-socket datagram counters, logged in one burst at most every 5 seconds
// (the first datagram of the process logs at once).
#pragma once
#include <winsock2.h>

#include <cstdint>

// Counts one datagram of a guest socket sent to, or received from, the peer.
void LogSocketTraffic(uint32_t handle, bool sent, const sockaddr_in& peer);
