#include "net/overlapped/receive_queue.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <thread>

#include "net/net_log.h"
#include "net/overlapped/poll_wait.h"
#include "net/sockets/guest_sockaddr.h"
#include "net/sockets/socket_map.h"
#include "net/sockets/socket_traffic.h"
#include "runtime/kernel/objects/host_sync.h"
#include "runtime/log/log.h"
#include "runtime/memory/guest_bytes.h"
#include "runtime/memory/guest_memory.h"

namespace overlapped {
namespace {

// Lock order: this mutex first, then (one at a time, briefly) the socket
// table, the traffic counters, the network log and the kernel's mutex.
// Slim locks: under Wine the standard library's condition variable signals
// through a kernel semaphore, a call into the Wine server on every queued
// receive and every wake of the poll thread.
struct ReceiveQueue {
  kernel::HostMutex mutex;
  kernel::HostConditionVariable wake;
  std::vector<PendingReceive> pending;
  bool thread_started = false;
};

ReceiveQueue& Queue() {
  static ReceiveQueue queue;
  return queue;
}

void WriteFlagsZero(uint32_t flags) {
  if (GuestBlockOk(flags, 4)) StoreBE32(GuestToHost(flags), 0);
}

void LogFailure(const char* what, const PendingReceive& r, int error) {
  LogNetOnce(std::string(what) + " on socket " + std::to_string(r.handle) + " failed: error " +
             std::to_string(error) + " (" + std::to_string(TotalLength(r.buffers)) + "-byte buffers)");
}

// One pass over the queue, the mutex held except during the wait for data.
// Answers whether it completed a receive. `flowing`: the previous pass did.
bool PollPass(std::unique_lock<kernel::HostMutex>& lock, ReadableWait& wait, bool flowing) {
  ReceiveQueue& q = Queue();
  fd_set ready;
  FD_ZERO(&ready);
  for (size_t i = 0; i < q.pending.size();) {
    const SOCKET s = HostSocket(q.pending[i].handle);
    if (s == INVALID_SOCKET) {
      CompleteRecord(q.pending[i].record, kWsaOperationAborted, 0);
      q.pending.erase(q.pending.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    if (!FD_ISSET(s, &ready) && ready.fd_count < FD_SETSIZE) FD_SET(s, &ready);
    ++i;
  }
  if (ready.fd_count == 0) return false;
  lock.unlock();
  const int result = wait.Wait(&ready, flowing);
  lock.lock();
  if (result <= 0) return false;
  bool completed = false;
  std::vector<SOCKET> served;
  for (size_t i = 0; i < q.pending.size();) {
    PendingReceive& r = q.pending[i];
    const SOCKET s = HostSocket(r.handle);
    const bool skip = s == INVALID_SOCKET || !FD_ISSET(s, &ready) ||
                      std::find(served.begin(), served.end(), s) != served.end();
    // A guest thread may have taken the data since select: a receive now
    // would block the queue, so the entry waits for the next pass.
    if (skip || !DataWaiting(s)) {
      ++i;
      continue;
    }
    served.push_back(s);
    int error = 0;
    const int n = CompleteReceive(r, s, &error);
    if (n < 0 && (error == kWsaEwouldblock || error == kWsaEconnreset)) {
      ++i;
      continue;
    }
    if (n < 0) {
      LogFailure("overlapped receive", r, error);
      CompleteRecord(r.record, static_cast<uint32_t>(error), 0);
    } else {
      WriteFlagsZero(r.flags);
      CompleteRecord(r.record, 0, static_cast<uint32_t>(n));
    }
    completed = true;
    q.pending.erase(q.pending.begin() + static_cast<std::ptrdiff_t>(i));
  }
  return completed;
}

void ReceivePollThread() {
  SetCurrentThreadName("netrcv");
  ReceiveQueue& q = Queue();
  std::unique_lock<kernel::HostMutex> lock(q.mutex);
  ReadableWait wait;
  bool flowing = false;
  for (;;) {
    q.wake.wait(lock, [&] { return !q.pending.empty(); });
    flowing = PollPass(lock, wait, flowing);
  }
}
}  // namespace

bool DataWaiting(SOCKET s) {
  // Counting the bytes waiting is much cheaper than a select under Wine; a
  // count of 0 may still be an empty datagram or the end of a stream, which
  // only select tells.
  u_long waiting = 0;
  if (ioctlsocket(s, FIONREAD, &waiting) == 0 && waiting > 0) return true;
  fd_set set;
  FD_ZERO(&set);
  FD_SET(s, &set);
  timeval none{0, 0};
  return select(0, &set, nullptr, nullptr, &none) > 0;
}

int CompleteReceive(const PendingReceive& receive, SOCKET socket, int* error) {
  // A receive brings at most one datagram (a stream receive may bring less
  // than asked), so the host buffer needs no more room than that.
  const int length = static_cast<int>(std::min(TotalLength(receive.buffers), kLargestReceive));
  std::unique_ptr<char[]> buffer(new (std::nothrow) char[std::max(length, 1)]());
  if (!buffer) {
    *error = kWsaEnobufs;
    return -1;
  }
  sockaddr_in from{};
  int from_length = sizeof from;
  const int n = recvfrom(socket, buffer.get(), length, 0, reinterpret_cast<sockaddr*>(&from), &from_length);
  if (n == SOCKET_ERROR) {
    *error = WSAGetLastError();
    return -1;
  }
  // The buffers were checked when the receive was made; one that has gone
  // since is skipped rather than written.
  uint32_t left = static_cast<uint32_t>(n);
  const char* p = buffer.get();
  for (const GuestBuffer& b : receive.buffers) {
    if (left == 0) break;
    const uint32_t part = std::min(b.length, left);
    if (GuestBlockOk(b.address, part)) std::memcpy(GuestToHost(b.address), p, part);
    p += part;
    left -= part;
  }
  const GuestAddressOut out{receive.sender, receive.sender_length};
  GuestRecordCheck check;
  if (GuestAddressOutOk(out, check)) WriteGuestAddress(out, from);
  LogSocketTraffic(receive.handle, false, from);
  return n;
}

void QueueReceive(PendingReceive receive) {
  ReceiveQueue& q = Queue();
  {
    std::lock_guard<kernel::HostMutex> hold(q.mutex);
    q.pending.push_back(std::move(receive));
    if (!q.thread_started) {
      q.thread_started = true;
      std::thread(ReceivePollThread).detach();
    }
  }
  q.wake.notify_one();
}

void CancelReceives(uint32_t handle) {
  ReceiveQueue& q = Queue();
  std::lock_guard<kernel::HostMutex> hold(q.mutex);
  for (size_t i = 0; i < q.pending.size();) {
    if (q.pending[i].handle != handle) {
      ++i;
      continue;
    }
    CompleteRecord(q.pending[i].record, kWsaOperationAborted, 0);
    q.pending.erase(q.pending.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

}  // namespace overlapped
