// The guest's socket address records (16 bytes: family u16 BE, port and
// address in network order, eight zero bytes) and their host twins. Port and
// address are copied byte for byte; the guest's family field isn't read.
#pragma once
#include <winsock2.h>

#include <cstdint>
#include <string>

#include "net/guest_net_memory.h"

constexpr uint32_t kGuestSockaddrSize = 16;
constexpr uint32_t kShortestGuestSockaddr = 8;  // family, port and address

// The host record of a guest address: all zero unless the pointer is not 0
// and the length at least 8. The caller has checked the first 8 bytes.
sockaddr_in HostAddressFrom(uint32_t guest_address, uint32_t guest_length);

// Where a host address goes back to the guest: the record (0: not wanted)
// and the word with its length (0: none, then all 16 bytes are written).
struct GuestAddressOut {
  uint32_t address = 0;
  uint32_t length = 0;
};
// The record and its length word lie in committed memory (nothing asked is fine).
bool GuestAddressOutOk(const GuestAddressOut& out, GuestRecordCheck& check);
// Writes min(length value, 16) bytes of the guest form and sets the length to 16.
void WriteGuestAddress(const GuestAddressOut& out, const sockaddr_in& host);

// "127.0.0.2:3074": the dotted address and the port in decimal.
std::string AddressText(const sockaddr_in& address);
