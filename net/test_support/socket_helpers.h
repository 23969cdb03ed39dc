// Guest socket records for the socket tests: address records as the guest
// writes them and reads of what the imports wrote back.
#pragma once
#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstdlib>
#include <string>

#include "net/test_support/net_call.h"

namespace nettest {

// A 16-byte guest address record: family 2, port and address in network order.
inline uint32_t GuestSockaddr(const char* dotted, uint16_t port) {
  const uint32_t record = testkit::GuestScratch(16);
  uint8_t* p = GuestToHost(record);
  StoreBE16(p, 2);
  StoreBE16(p + 2, port);
  in_addr a{};
  inet_pton(AF_INET, dotted, &a);
  std::memcpy(p + 4, &a, 4);
  return record;
}

// "127.0.0.2:3074" of a guest address record.
inline std::string GuestSockaddrText(uint32_t record) {
  const uint8_t* p = GuestToHost(record);
  return std::to_string(p[4]) + "." + std::to_string(p[5]) + "." + std::to_string(p[6]) + "." +
         std::to_string(p[7]) + ":" + std::to_string(LoadBE16(p + 2));
}

inline uint16_t PeerPort(const char* variable) {
  const char* value = std::getenv(variable);
  return value ? static_cast<uint16_t>(std::atoi(value)) : 0;
}

// The local address of a guest socket through NetDll_getsockname.
inline std::string LocalAddress(NetCall& call, uint32_t handle) {
  const uint32_t record = testkit::GuestScratch(16);
  const uint32_t length = testkit::GuestScratch(4);
  StoreBE32(GuestToHost(length), 16);
  if (call("NetDll_getsockname", {handle, record, length}) != 0) return "failed";
  return GuestSockaddrText(record);
}

// A raw host UDP socket bound to 127.0.0.1 with the set-up of the guest's
// UDP sockets (SIO_UDP_CONNRESET off), and its address.
inline SOCKET RawLoopbackSocket(sockaddr_in* at) {
  const SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  BOOL report = FALSE;
  DWORD returned = 0;
  WSAIoctl(s, _WSAIOW(IOC_VENDOR, 12), &report, sizeof report, nullptr, 0, &returned, nullptr, nullptr);
  *at = sockaddr_in{};
  at->sin_family = AF_INET;
  at->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s, reinterpret_cast<sockaddr*>(at), sizeof *at);
  int length = sizeof *at;
  getsockname(s, reinterpret_cast<sockaddr*>(at), &length);
  return s;
}

inline std::string AddressOnly(const std::string& text) { return text.substr(0, text.find(':')); }

}  // namespace nettest
