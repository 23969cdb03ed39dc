/*
 * Counts datagrams per guest socket handle and writes the totals of all counted sockets to the log
 * from time to time. A call updates its socket's entry and then, under the same mutex, decides
 * whether a burst is due. No timer is involved: counts from a call that comes too early wait for a
 * later datagram.
 */
#include "net/sockets/socket_traffic.h"

#include <windows.h>

#include <map>
#include <mutex>
#include <string>

#include "net/sockets/guest_sockaddr.h"
#include "runtime/log/log.h"

namespace {
constexpr uint64_t kLogEveryMs = 5000;

// The last peers are kept as addresses and put into words only when logged.
struct Counters {
  uint32_t sent = 0;
  uint32_t received = 0;
  sockaddr_in last_to{};
  sockaddr_in last_from{};
};

std::string PeerText(uint32_t count, const sockaddr_in& peer) {
  return count == 0 ? std::string() : AddressText(peer);
}

struct SocketCounters {
  std::mutex mutex;
  std::map<uint32_t, Counters> sockets;
  uint64_t last_log_ms = 0;
  // Tells "never logged" from a log at tick 0; otherwise a first datagram within 5 seconds of
  // system start would be held back.
  bool logged = false;
};

SocketCounters& All() {
  static SocketCounters counters;
  return counters;
}
}  // namespace

void LogSocketTraffic(uint32_t handle, bool sent, const sockaddr_in& peer) {
  SocketCounters& c = All();
  std::lock_guard<std::mutex> hold(c.mutex);
  Counters& entry = c.sockets[handle];
  if (sent) {
    ++entry.sent;
    entry.last_to = peer;
  } else {
    ++entry.received;
    entry.last_from = peer;
  }
  const uint64_t now = GetTickCount64();
  if (c.logged && now - c.last_log_ms < kLogEveryMs) return;
  c.logged = true;
  c.last_log_ms = now;
  for (const auto& [h, e] : c.sockets) {
    Log("net: socket %X sent %u (last to %s), received %u (last from %s)", h, e.sent,
        PeerText(e.sent, e.last_to).c_str(), e.received, PeerText(e.received, e.last_from).c_str());
  }
}
