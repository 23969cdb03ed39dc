// Guest records of the console's XNet functions (offsets in bytes; fields
// big-endian, IPv4 addresses as 4 bytes in network order).
#pragma once
#include <cstdint>

namespace xnet {

// XnAddr: address, online address, online port, Ethernet address, identity.
constexpr uint32_t kXnAddrSize = 36;
constexpr uint32_t kXnAddrAddress = 0;
constexpr uint32_t kXnAddrOnlineAddress = 4;
constexpr uint32_t kXnAddrOnlinePort = 8;
constexpr uint32_t kXnAddrEthernet = 10;
constexpr uint32_t kXnAddrIdentity = 16;

constexpr uint32_t kXnKidSize = 8;
constexpr uint32_t kXnKeySize = 16;

// XnDns: status (i32), count (u32), eight addresses.
constexpr uint32_t kXnDnsSize = 40;
constexpr uint32_t kXnDnsStatus = 0;
constexpr uint32_t kXnDnsCount = 4;
constexpr uint32_t kXnDnsAddresses = 8;

// XnQos: count, pending, then XnQosInfo entries of 24 bytes.
constexpr uint32_t kXnQosHeader = 8;
constexpr uint32_t kXnQosInfoSize = 24;
constexpr uint32_t kQosFlags = 0;
constexpr uint32_t kQosProbesSent = 2;
constexpr uint32_t kQosProbesReceived = 4;
constexpr uint32_t kQosMinimumRtt = 12;
constexpr uint32_t kQosMedianRtt = 14;
constexpr uint32_t kQosUpstream = 16;
constexpr uint32_t kQosDownstream = 20;

// The port every copy's address record reports.
constexpr uint16_t kOnlinePort = 3074;

}  // namespace xnet
