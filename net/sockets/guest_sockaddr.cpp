/*
 * Converts IPv4 socket addresses between guest memory and the host's sockaddr_in. Port and address
 * are copied unswapped, since both sides hold them in network order; only the family and the
 * length word are stored big-endian. GuestAddressOutOk has to succeed before WriteGuestAddress,
 * which writes through the guest pointers unchecked.
 */
#include "net/sockets/guest_sockaddr.h"

#include <algorithm>
#include <cstring>

#include "net/online_settings.h"
#include "runtime/memory/guest_bytes.h"
#include "runtime/memory/guest_memory.h"

sockaddr_in HostAddressFrom(uint32_t guest_address, uint32_t guest_length) {
  sockaddr_in host{};
  if (guest_address != 0 && guest_length >= kShortestGuestSockaddr) {
    const uint8_t* p = GuestToHost(guest_address);
    host.sin_family = AF_INET;
    std::memcpy(&host.sin_port, p + 2, 2);
    std::memcpy(&host.sin_addr, p + 4, 4);
  }
  return host;
}

bool GuestAddressOutOk(const GuestAddressOut& out, GuestRecordCheck& check) {
  if (out.address == 0) return true;
  uint32_t size = kGuestSockaddrSize;
  if (out.length != 0) {
    if (!check.Ok(out.length, 4)) return false;
    size = std::min(LoadBE32(GuestToHost(out.length)), kGuestSockaddrSize);
  }
  // A length word of 0 asks for no bytes, so the record's address isn't checked then; 8 checks 8
  // bytes and 100 is cut to 16.
  return size == 0 || check.Ok(out.address, size);
}

void WriteGuestAddress(const GuestAddressOut& out, const sockaddr_in& host) {
  if (out.address == 0) return;
  uint8_t record[kGuestSockaddrSize] = {};
  StoreBE16(record, AF_INET);
  std::memcpy(record + 2, &host.sin_port, 2);
  std::memcpy(record + 4, &host.sin_addr, 4);
  uint32_t size = kGuestSockaddrSize;
  if (out.length != 0) size = std::min(LoadBE32(GuestToHost(out.length)), kGuestSockaddrSize);
  std::memcpy(GuestToHost(out.address), record, size);
  // The word becomes 16 even after a shorter write: with 8 in it, only family, port and address
  // were copied.
  if (out.length != 0) StoreBE32(GuestToHost(out.length), kGuestSockaddrSize);
}

std::string AddressText(const sockaddr_in& address) {
  uint32_t a;
  std::memcpy(&a, &address.sin_addr, 4);
  return DottedAddress(a) + ":" + std::to_string(ntohs(address.sin_port));
}
