// The socket imports that make, set up, bind, connect and close guest
// sockets, in online mode on host sockets (offline they are unimplemented
// imports). Every guest record is checked before the host call; a bad one
// fails the call with WSAEFAULT.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <mswsock.h>

#include <string>

#include "net/guest_net_memory.h"
#include "net/net_log.h"
#include "net/online_import.h"
#include "net/sockets/guest_sockaddr.h"
#include "net/sockets/host_answer.h"
#include "net/sockets/socket_map.h"
#include "runtime/binding/guest_arg.h"
#include "runtime/log/log.h"
#include "runtime/memory/guest_bytes.h"
#include "runtime/memory/guest_memory.h"

#ifndef SIO_UDP_CONNRESET
#define SIO_UDP_CONNRESET _WSAIOW(IOC_VENDOR, 12)
#endif

namespace {
constexpr int kTypeStream = 1;
constexpr int kTypeDatagram = 2;
constexpr uint32_t kSocketLevel = 0xFFFF;
constexpr uint32_t kTcpLevel = 6;
constexpr uint32_t kLinger = 0x80;

struct PassedOption {
  uint32_t level;
  uint32_t option;
};
// Buffer sizes, time-outs, address reuse, broadcast, linger and no-delay
// reach the host; everything else (the low-water marks among them) doesn't.
constexpr PassedOption kPassedOptions[] = {
    {kSocketLevel, 0x1001}, {kSocketLevel, 0x1002}, {kSocketLevel, 0x1005}, {kSocketLevel, 0x1006},
    {kSocketLevel, 4},      {kSocketLevel, 0x20},   {kSocketLevel, kLinger}, {kTcpLevel, 1},
};

bool OptionPassed(uint32_t level, uint32_t option) {
  for (const PassedOption& p : kPassedOptions) {
    if (p.level == level && p.option == option) return true;
  }
  return false;
}

// The target of bind or connect (r5 record, r6 length): the guest record must
// be there and hold at least family, port and address; otherwise the call
// fails with WSAEFAULT without a host call.
bool TargetFromGuest(PPCContext& ctx, sockaddr_in* target) {
  const uint32_t address = GuestArg32(ctx.r5);
  const uint32_t length = GuestArg32(ctx.r6);
  if (length < kShortestGuestSockaddr || !GuestBlockOk(address, kShortestGuestSockaddr)) {
    FailSocketCall(ctx, kWsaEfault);
    return false;
  }
  *target = HostAddressFrom(address, length);
  return true;
}

sockaddr_in ThisCopy(uint16_t port_network_order) {
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_port = port_network_order;
  const uint32_t address = NetIpAddress();
  std::memcpy(&local.sin_addr, &address, 4);
  return local;
}

bool HasLocalAddress(SOCKET s) {
  sockaddr_in local{};
  int length = sizeof local;
  return getsockname(s, reinterpret_cast<sockaddr*>(&local), &length) == 0;
}

// The host error is taken before logging, which may change it.
int HostError(int result) { return result == SOCKET_ERROR ? WSAGetLastError() : 0; }

void AnswerWithError(PPCContext& ctx, int result, int error) {
  if (result == SOCKET_ERROR) {
    FailSocketCall(ctx, error);
  } else {
    ctx.r3 = 0;
  }
}

// The guest's address out records of accept, getsockname and getpeername
// (r5 record, r6 length word); false with the call failed when they aren't
// in committed memory.
bool AddressOut(PPCContext& ctx, GuestAddressOut* out) {
  *out = GuestAddressOut{GuestArg32(ctx.r5), GuestArg32(ctx.r6)};
  GuestRecordCheck check;
  if (GuestAddressOutOk(*out, check)) return true;
  FailSocketCall(ctx, kWsaEfault);
  return false;
}
}  // namespace

// The guest's family and protocol aren't passed: IPv4 always, TCP for
// streams, UDP otherwise.
ONLINE_IMPORT(NetDll_socket) {
  const int type = static_cast<int>(GuestArg32(ctx.r5));
  const SOCKET s = socket(AF_INET, type, type == kTypeStream ? IPPROTO_TCP : IPPROTO_UDP);
  if (s == INVALID_SOCKET) {
    FailSocketCall(ctx, WSAGetLastError());
    return;
  }
  const uint32_t handle = AddGuestSocket(s);
  if (type == kTypeDatagram) {
    // A console's UDP socket doesn't fail its receives because an earlier
    // datagram found no listener.
    BOOL report = FALSE;
    DWORD returned = 0;
    WSAIoctl(s, SIO_UDP_CONNRESET, &report, sizeof report, nullptr, 0, &returned, nullptr, nullptr);
  }
  Log("net: socket %X type %d protocol %d", handle, type, static_cast<int>(GuestArg32(ctx.r6)));
  ctx.r3 = handle;
}

ONLINE_IMPORT(NetDll_closesocket) {
  SOCKET s;
  if (!RemoveGuestSocket(GuestArg32(ctx.r4), &s)) {
    FailSocketCall(ctx, kWsaEnotsock);
    return;
  }
  AnswerFromHost(ctx, closesocket(s));
}

ONLINE_IMPORT(NetDll_shutdown) {
  const SOCKET s = HostSocket(GuestArg32(ctx.r4));
  AnswerFromHost(ctx, shutdown(s, static_cast<int>(GuestArg32(ctx.r5))));
}

ONLINE_IMPORT(NetDll_ioctlsocket) {
  const SOCKET s = HostSocket(GuestArg32(ctx.r4));
  const uint32_t argument = GuestArg32(ctx.r6);
  if (argument != 0 && !GuestBlockOk(argument, 4)) {
    FailSocketCall(ctx, kWsaEfault);
    return;
  }
  u_long value = argument != 0 ? LoadBE32(GuestToHost(argument)) : 0;
  const int result = ioctlsocket(s, static_cast<long>(GuestArg32(ctx.r5)), &value);
  if (result == 0 && argument != 0) StoreBE32(GuestToHost(argument), static_cast<uint32_t>(value));
  AnswerFromHost(ctx, result);
}

ONLINE_IMPORT(NetDll_setsockopt) {
  const SOCKET s = HostSocket(GuestArg32(ctx.r4));
  const uint32_t level = GuestArg32(ctx.r5);
  const uint32_t option = GuestArg32(ctx.r6);
  const uint32_t value = GuestArg32(ctx.r7);
  const uint32_t length = GuestArg32(ctx.r8);
  if (value == 0 || !OptionPassed(level, option)) {
    LogNetOnce("setsockopt level " + std::to_string(static_cast<int32_t>(level)) + " option " +
               std::to_string(static_cast<int32_t>(option)) + " ignored");
    ctx.r3 = 0;
    return;
  }
  // Linger is two u16 (on, seconds); any other option a byte when the length
  // is under 4, else a u32.
  const uint32_t size = option == kLinger || length >= 4 ? 4 : 1;
  if (!GuestBlockOk(value, size)) {
    FailSocketCall(ctx, kWsaEfault);
    return;
  }
  const uint8_t* p = GuestToHost(value);
  int result;
  if (level == kSocketLevel && option == kLinger) {
    linger host{};
    host.l_onoff = LoadBE16(p);
    host.l_linger = LoadBE16(p + 2);
    result = setsockopt(s, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&host), sizeof host);
  } else {
    const int host = size == 1 ? LoadBE8(p) : static_cast<int>(LoadBE32(p));
    result = setsockopt(s, static_cast<int>(level), static_cast<int>(option),
                        reinterpret_cast<const char*>(&host), sizeof host);
  }
  AnswerFromHost(ctx, result);
}

// With the loopback rule the any-address becomes this copy's address.
ONLINE_IMPORT(NetDll_bind) {
  const uint32_t handle = GuestArg32(ctx.r4);
  const SOCKET s = HostSocket(handle);
  sockaddr_in local;
  if (!TargetFromGuest(ctx, &local)) return;
  if (local.sin_addr.s_addr == 0 && LoopbackRule()) local = ThisCopy(local.sin_port);
  const int result = bind(s, reinterpret_cast<const sockaddr*>(&local), sizeof local);
  const int error = HostError(result);
  Log("net: bind %X to %s -> %d", handle, AddressText(local).c_str(), result);
  AnswerWithError(ctx, result, error);
}

// With the loopback rule an unbound socket is first bound to this copy's
// address, so that its traffic leaves from it; the target stays as given.
ONLINE_IMPORT(NetDll_connect) {
  const uint32_t handle = GuestArg32(ctx.r4);
  const SOCKET s = HostSocket(handle);
  sockaddr_in target;
  if (!TargetFromGuest(ctx, &target)) return;
  if (LoopbackRule() && !HasLocalAddress(s)) {
    const sockaddr_in local = ThisCopy(0);
    bind(s, reinterpret_cast<const sockaddr*>(&local), sizeof local);
  }
  const int result = connect(s, reinterpret_cast<const sockaddr*>(&target), sizeof target);
  const int error = HostError(result);
  Log("net: connect %X to %s -> %d (error %d)", handle, AddressText(target).c_str(), result, error);
  AnswerWithError(ctx, result, error);
}

ONLINE_IMPORT(NetDll_accept) {
  const SOCKET s = HostSocket(GuestArg32(ctx.r4));
  GuestAddressOut out;
  if (!AddressOut(ctx, &out)) return;
  sockaddr_in peer{};
  int length = sizeof peer;
  const SOCKET accepted = accept(s, reinterpret_cast<sockaddr*>(&peer), &length);
  if (accepted == INVALID_SOCKET) {
    FailSocketCall(ctx, WSAGetLastError());
    return;
  }
  WriteGuestAddress(out, peer);
  ctx.r3 = AddGuestSocket(accepted);
}

namespace {
template <int (*Query)(SOCKET, sockaddr*, int*)>
void AnswerNameQuery(PPCContext& ctx) {
  const SOCKET s = HostSocket(GuestArg32(ctx.r4));
  GuestAddressOut out;
  if (!AddressOut(ctx, &out)) return;
  sockaddr_in name{};
  int length = sizeof name;
  if (Query(s, reinterpret_cast<sockaddr*>(&name), &length) == SOCKET_ERROR) {
    FailSocketCall(ctx, WSAGetLastError());
    return;
  }
  WriteGuestAddress(out, name);
  ctx.r3 = 0;
}

int HostSockName(SOCKET s, sockaddr* name, int* length) { return getsockname(s, name, length); }
int HostPeerName(SOCKET s, sockaddr* name, int* length) { return getpeername(s, name, length); }
}  // namespace

ONLINE_IMPORT(NetDll_getsockname) { AnswerNameQuery<&HostSockName>(ctx); }
ONLINE_IMPORT(NetDll_getpeername) { AnswerNameQuery<&HostPeerName>(ctx); }
