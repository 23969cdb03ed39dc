// The game's socket handles and the host sockets they stand for. Handles
// start at 0x100 and grow by 4; one is never issued twice, even after its
// socket is closed. The table's mutex is held only for a lookup, an insert or
// a removal, never across a host socket call.
#pragma once
#include <winsock2.h>

#include <cstdint>

// Issues the next handle for a host socket.
uint32_t AddGuestSocket(SOCKET socket);
// The host socket of a handle; INVALID_SOCKET for one that isn't in the
// table, which the host call then refuses with its own error.
SOCKET HostSocket(uint32_t handle);
// Takes a handle out of the table; false when it wasn't there.
bool RemoveGuestSocket(uint32_t handle, SOCKET* socket);
