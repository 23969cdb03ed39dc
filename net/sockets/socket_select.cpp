/*
 * Answers the guest's select by turning its big-endian handle sets into host fd_sets, calling the
 * host's select and writing the ready sockets back as guest handles. The sets of one call share a
 * map from host socket to guest handle, filled on the way in and read on the way back. Guest
 * records are checked before the host call, and the guest's sets are rewritten only once select
 * has succeeded.
 */
#include "net/sockets/socket_select.h"

#include <windows.h>

#include <algorithm>

#include "net/guest_net_memory.h"
#include "net/online_import.h"
#include "net/socket_error.h"
#include "net/sockets/socket_map.h"
#include "runtime/binding/guest_arg.h"
#include "runtime/memory/guest_bytes.h"
#include "runtime/memory/guest_memory.h"

namespace {
constexpr uint32_t kGuestTimevalSize = 8;

uint32_t GuestSetCount(uint32_t guest_set) {
  return std::min(LoadBE32(GuestToHost(guest_set)), kGuestFdSetHandles);
}

// The count word is checked first because GuestSetCount reads it. A count of 3 then needs 4 + 12 =
// 16 bytes; a count of 1000 is held to 64 and needs 260.
bool GuestSetOk(uint32_t guest_set, GuestRecordCheck& check) {
  return guest_set == 0 ||
         (check.Ok(guest_set, 4) && check.Ok(guest_set, 4ull + 4ull * GuestSetCount(guest_set)));
}

// The host set's sockets back as guest handles, in the host set's order.
void RewriteGuestSet(uint32_t guest_set, const fd_set& host, const std::map<SOCKET, uint32_t>& guests) {
  uint8_t* p = GuestToHost(guest_set);
  uint32_t count = 0;
  for (u_int i = 0; i < host.fd_count; ++i) {
    const auto it = guests.find(host.fd_array[i]);
    if (it == guests.end()) continue;
    // count moves on only for a handle that is written, so the handles stay packed from the first
    // slot.
    StoreBE32(p + 4 + 4 * count++, it->second);
  }
  StoreBE32(p, count);
}
}  // namespace

bool GuestFdSetToHost(uint32_t guest_set, fd_set* host, std::map<SOCKET, uint32_t>* guests) {
  FD_ZERO(host);
  GuestRecordCheck check;
  if (!GuestSetOk(guest_set, check)) return false;
  const uint8_t* p = GuestToHost(guest_set);
  const uint32_t count = GuestSetCount(guest_set);
  for (uint32_t i = 0; i < count && host->fd_count < FD_SETSIZE; ++i) {
    const uint32_t handle = LoadBE32(p + 4 + 4 * i);
    const SOCKET s = HostSocket(handle);
    if (s == INVALID_SOCKET) continue;
    if (std::find(host->fd_array, host->fd_array + host->fd_count, s) != host->fd_array + host->fd_count) {
      continue;
    }
    host->fd_array[host->fd_count++] = s;
    (*guests)[s] = handle;
  }
  return true;
}

// r5, r6, r7 the read, write and error sets (0: none), r8 the time-out (0:
// none). With no known socket in any set it only waits out the time-out.
ONLINE_IMPORT(NetDll_select) {
  const uint32_t guest_sets[3] = {GuestArg32(ctx.r5), GuestArg32(ctx.r6), GuestArg32(ctx.r7)};
  const uint32_t timeout = GuestArg32(ctx.r8);
  GuestRecordCheck check;
  if (timeout != 0 && !check.Ok(timeout, kGuestTimevalSize)) {
    FailSocketCall(ctx, kWsaEfault);
    return;
  }
  fd_set host_sets[3];
  std::map<SOCKET, uint32_t> guests;
  for (int i = 0; i < 3; ++i) {
    if (guest_sets[i] != 0 && !GuestFdSetToHost(guest_sets[i], &host_sets[i], &guests)) {
      FailSocketCall(ctx, kWsaEfault);
      return;
    }
  }
  timeval host_timeout{};
  if (timeout != 0) {
    // The cast keeps the sign: 0xFFFFFFFF seconds becomes -1.
    host_timeout.tv_sec = static_cast<int32_t>(LoadBE32(GuestToHost(timeout)));
    host_timeout.tv_usec = static_cast<int32_t>(LoadBE32(GuestToHost(timeout + 4)));
  }
  // Winsock's select refuses a call without sockets, so this case is answered here.
  if (guests.empty()) {
    // A negative time-out answers at once rather than sleeping for weeks.
    const int64_t ms = static_cast<int64_t>(host_timeout.tv_sec) * 1000 + host_timeout.tv_usec / 1000;
    // The cap stays one below INFINITE, with which Sleep would never return. 2 s and 500000 us
    // give 2500 ms.
    if (timeout != 0 && ms > 0) Sleep(static_cast<DWORD>(std::min<int64_t>(ms, 0xFFFFFFFEll)));
    ctx.r3 = 0;
    return;
  }
  fd_set* sets[3];
  // An absent set's host_sets entry was never filled, so select must get null for it.
  for (int i = 0; i < 3; ++i) sets[i] = guest_sets[i] != 0 ? &host_sets[i] : nullptr;
  const int result = select(0, sets[0], sets[1], sets[2], timeout != 0 ? &host_timeout : nullptr);
  if (result == SOCKET_ERROR) {
    FailSocketCall(ctx, WSAGetLastError());
    return;
  }
  for (int i = 0; i < 3; ++i) {
    if (sets[i] != nullptr) RewriteGuestSet(guest_sets[i], host_sets[i], guests);
  }
  ctx.r3 = static_cast<uint64_t>(result);
}
