// The data calls of guest sockets: received into and sent from guest memory
// directly, without a copy, once the guest buffer is known to be committed.
#include <winsock2.h>

#include <string>

#include "net/guest_net_memory.h"
#include "net/net_log.h"
#include "net/online_import.h"
#include "net/sockets/guest_sockaddr.h"
#include "net/sockets/host_answer.h"
#include "net/sockets/socket_map.h"
#include "net/sockets/socket_traffic.h"
#include "runtime/binding/guest_arg.h"
#include "runtime/memory/guest_memory.h"

namespace {
constexpr uint32_t kBroadcast = 0xFFFFFFFF;

// The guest buffer of a data call (length 0 needs no memory), or null with
// the call failed.
char* GuestBuffer(PPCContext& ctx, GuestRecordCheck& check, uint32_t address, uint32_t length) {
  if (length != 0 && !check.Ok(address, length)) {
    FailSocketCall(ctx, kWsaEfault);
    return nullptr;
  }
  return reinterpret_cast<char*>(GuestToHost(address));
}

int HostLength(uint32_t length) { return static_cast<int>(length); }

// Logs a socket's destination once. A thread that sends from one socket to
// one peer again skips building the text: it has been logged already.
void LogDestinationOnce(uint32_t handle, const sockaddr_in& to) {
  thread_local uint32_t last_handle = 0;
  thread_local sockaddr_in last_to{};
  if (handle == last_handle && to.sin_port == last_to.sin_port && to.sin_addr.s_addr == last_to.sin_addr.s_addr) {
    return;
  }
  LogNetOnce("sendto: socket " + std::to_string(handle) + " to " + AddressText(to));
  last_handle = handle;
  last_to = to;
}

// recv and send (and sendto without an address): r4 handle, r5 buffer,
// r6 length, r7 flags, straight on the guest buffer.
template <int (*Transfer)(SOCKET, char*, int, int)>
void PlainTransfer(PPCContext& ctx) {
  const SOCKET s = HostSocket(GuestArg32(ctx.r4));
  const uint32_t length = GuestArg32(ctx.r6);
  GuestRecordCheck check;
  char* buffer = GuestBuffer(ctx, check, GuestArg32(ctx.r5), length);
  if (buffer == nullptr) return;
  AnswerFromHost(ctx, Transfer(s, buffer, HostLength(length), static_cast<int>(GuestArg32(ctx.r7))));
}

int HostRecv(SOCKET s, char* buffer, int length, int flags) { return recv(s, buffer, length, flags); }
int HostSend(SOCKET s, char* buffer, int length, int flags) { return send(s, buffer, length, flags); }

void PlainSend(PPCContext& ctx) { PlainTransfer<&HostSend>(ctx); }
}  // namespace

ONLINE_IMPORT(NetDll_recv) { PlainTransfer<&HostRecv>(ctx); }

ONLINE_IMPORT(NetDll_send) { PlainSend(ctx); }

// r8 sender out, r9 its length word; every datagram received is counted.
ONLINE_IMPORT(NetDll_recvfrom) {
  const uint32_t handle = GuestArg32(ctx.r4);
  const SOCKET s = HostSocket(handle);
  const uint32_t length = GuestArg32(ctx.r6);
  const GuestAddressOut out{GuestArg32(ctx.r8), GuestArg32(ctx.r9)};
  GuestRecordCheck check;
  char* buffer = GuestBuffer(ctx, check, GuestArg32(ctx.r5), length);
  if (buffer == nullptr) return;
  if (!GuestAddressOutOk(out, check)) {
    FailSocketCall(ctx, kWsaEfault);
    return;
  }
  sockaddr_in from{};
  int from_length = sizeof from;
  const int n = recvfrom(s, buffer, HostLength(length), static_cast<int>(GuestArg32(ctx.r7)),
                         reinterpret_cast<sockaddr*>(&from), &from_length);
  if (n == SOCKET_ERROR) {
    FailSocketCall(ctx, WSAGetLastError());
    return;
  }
  WriteGuestAddress(out, from);
  LogSocketTraffic(handle, false, from);
  ctx.r3 = static_cast<uint64_t>(n);
}

// r8 destination, r9 its length. The broadcast address sends nothing and
// answers the whole length (the console's broadcasts have no peer here); a
// null destination is a plain send. Datagrams are counted before the host
// call, failed ones too.
ONLINE_IMPORT(NetDll_sendto) {
  const uint32_t handle = GuestArg32(ctx.r4);
  const uint32_t destination = GuestArg32(ctx.r8);
  const uint32_t destination_length = GuestArg32(ctx.r9);
  if (destination == 0) {
    PlainSend(ctx);
    return;
  }
  sockaddr_in to{};
  GuestRecordCheck check;
  if (destination_length >= kShortestGuestSockaddr) {
    if (!check.Ok(destination, kShortestGuestSockaddr)) {
      FailSocketCall(ctx, kWsaEfault);
      return;
    }
    to = HostAddressFrom(destination, destination_length);
    if (to.sin_addr.s_addr == kBroadcast) {
      ctx.r3 = GuestArg32(ctx.r6);
      return;
    }
  }
  const SOCKET s = HostSocket(handle);
  const uint32_t length = GuestArg32(ctx.r6);
  char* buffer = GuestBuffer(ctx, check, GuestArg32(ctx.r5), length);
  if (buffer == nullptr) return;
  LogSocketTraffic(handle, true, to);
  LogDestinationOnce(handle, to);
  AnswerFromHost(ctx, sendto(s, buffer, HostLength(length), static_cast<int>(GuestArg32(ctx.r7)),
                             reinterpret_cast<const sockaddr*>(&to), sizeof to));
}
