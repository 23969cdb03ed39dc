// Overlapped receives that found no data: queued in arrival order and
// completed by one host thread, which waits for data on all queued sockets
// with select and completes the oldest pending receive of each ready socket.
#pragma once
#include <winsock2.h>

#include <cstdint>
#include <vector>

#include "net/overlapped/guest_overlapped.h"

namespace overlapped {

struct PendingReceive {
  uint32_t handle = 0;
  std::vector<GuestBuffer> buffers;
  uint32_t flags = 0;          // guest word set to 0 on success (0: none)
  uint32_t sender = 0;         // sender address out (0: none)
  uint32_t sender_length = 0;  // its length word (0: none)
  uint32_t record = 0;         // the GuestOverlapped
};

// The biggest payload one receive can bring (a UDP datagram over IPv4).
constexpr uint64_t kLargestReceive = 65507;

// Data (or the end of a stream) is waiting on the socket now.
bool DataWaiting(SOCKET socket);

// One host receive into the guest buffers, in list order; writes the sender
// and counts the datagram. Answers the byte count, or -1 with the host error
// in *error (10055 when no host buffer can be had).
int CompleteReceive(const PendingReceive& receive, SOCKET socket, int* error);

// Queues a receive (its record already pending, its event cleared) and makes
// sure the poll thread runs.
void QueueReceive(PendingReceive receive);

// Completes every queued receive of the handle with 995 (aborted).
void CancelReceives(uint32_t handle);

}  // namespace overlapped
