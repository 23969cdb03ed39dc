/*
 * One locked table turns guest handle numbers into host sockets: adding issues a number, looking
 * up leaves the entry in place, and removing hands the socket back for the caller to close.
 */
#include "net/sockets/socket_map.h"

#include <map>
#include <mutex>

namespace {
constexpr uint32_t kFirstHandle = 0x100;
constexpr uint32_t kHandleStep = 4;

struct SocketMap {
  std::mutex mutex;
  std::map<uint32_t, SOCKET> sockets;
  uint32_t next = kFirstHandle;
};

SocketMap& Map() {
  static SocketMap map;
  return map;
}
}  // namespace

uint32_t AddGuestSocket(SOCKET socket) {
  SocketMap& m = Map();
  std::lock_guard<std::mutex> hold(m.mutex);
  const uint32_t handle = m.next;
  // Removals don't lower this, so the first handles are 0x100, 0x104 and 0x108 whatever gets
  // closed between.
  m.next += kHandleStep;
  m.sockets[handle] = socket;
  return handle;
}

SOCKET HostSocket(uint32_t handle) {
  SocketMap& m = Map();
  std::lock_guard<std::mutex> hold(m.mutex);
  const auto it = m.sockets.find(handle);
  return it == m.sockets.end() ? INVALID_SOCKET : it->second;
}

bool RemoveGuestSocket(uint32_t handle, SOCKET* socket) {
  SocketMap& m = Map();
  std::lock_guard<std::mutex> hold(m.mutex);
  const auto it = m.sockets.find(handle);
  if (it == m.sockets.end()) return false;
  *socket = it->second;
  m.sockets.erase(it);
  return true;
}
