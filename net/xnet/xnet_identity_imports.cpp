// XNet start-up, status and identity: the console's address record, link and
// logon status, address look-ups, keys and random bytes. Online they answer
// from this copy's settings without network traffic; offline only start-up,
// the last error, the link status and the address record answer themselves.
#include <cstring>

#include "net/guest_net_memory.h"
#include "net/net_log.h"
#include "net/online_import.h"
#include "net/socket_error.h"
#include "net/xnet/random_bytes.h"
#include "net/xnet/xnet_records.h"
#include "runtime/binding/guest_arg.h"
#include "runtime/memory/guest_bytes.h"
#include "runtime/memory/guest_memory.h"
#include "services/xam/user/user_state.h"

namespace {
constexpr uint64_t kTitleXnAddrOnline = 0xea;  // online, address and identity known
constexpr uint64_t kTitleXnAddrOffline = 1;    // still pending: no link
constexpr uint64_t kLinkUp100 = 11;            // link up, 100 Mbit/s
constexpr uint64_t kConnected = 2;
constexpr uint16_t kHighestWinsockVersion = 0x0202;

void FillTitleXnAddr(uint8_t* record) {
  using namespace xnet;
  const uint32_t address = NetIpAddress();
  const uint64_t xuid = OnlineXuid();
  std::memcpy(record + kXnAddrAddress, &address, 4);
  std::memcpy(record + kXnAddrOnlineAddress, &address, 4);
  StoreBE16(record + kXnAddrOnlinePort, kOnlinePort);
  const uint8_t ethernet[6] = {0x00, 0x22, 0x48, static_cast<uint8_t>(xuid >> 16),
                               static_cast<uint8_t>(xuid >> 8), static_cast<uint8_t>(xuid)};
  std::memcpy(record + kXnAddrEthernet, ethernet, 6);
  StoreBE64(record + kXnAddrIdentity, xuid);
  std::memcpy(record + kXnAddrIdentity + 8, &address, 4);
}
}  // namespace

// The start-up and clean-up calls answer success in both modes and don't
// read the settings: the host's sockets start with online mode.
GUEST_IMPORT(NetDll_XNetStartup) { ctx.r3 = 0; }
GUEST_IMPORT(NetDll_XNetCleanup) { ctx.r3 = 0; }
GUEST_IMPORT(NetDll_WSACleanup) { ctx.r3 = 0; }

GUEST_IMPORT(NetDll_WSAStartup) {
  const uint32_t record = GuestArg32(ctx.r5);
  if (record != 0) {
    if (!GuestBlockOk(record, 4)) {
      ctx.r3 = kWsaEfault;  // WSAStartup answers its error itself
      return;
    }
    StoreBE16(GuestToHost(record), static_cast<uint16_t>(ctx.r4));
    StoreBE16(GuestToHost(record + 2), kHighestWinsockVersion);
  }
  ctx.r3 = 0;
}

GUEST_IMPORT(NetDll_WSAGetLastError) {
  ctx.r3 = IsOnline() ? static_cast<uint64_t>(static_cast<int64_t>(LastSocketError()))
                      : static_cast<uint64_t>(kWsaEnetdown);
}

GUEST_IMPORT(NetDll_XNetGetEthernetLinkStatus) { ctx.r3 = IsOnline() ? kLinkUp100 : 0; }

GUEST_IMPORT(NetDll_XNetGetTitleXnAddr) {
  const uint32_t record = GuestArg32(ctx.r4);
  const bool online = IsOnline();
  if (GuestBlockOk(record, xnet::kXnAddrSize)) {
    uint8_t* p = GuestToHost(record);
    std::memset(p, 0, xnet::kXnAddrSize);
    if (online) FillTitleXnAddr(p);
  }
  ctx.r3 = online ? kTitleXnAddrOnline : kTitleXnAddrOffline;
}

ONLINE_IMPORT(NetDll_XnpLogonGetStatus) {
  LogNetOnce("XnpLogonGetStatus asked");
  ctx.r3 = 0;
}

ONLINE_IMPORT(NetDll_XNetXnAddrToInAddr) {
  const uint32_t record = GuestArg32(ctx.r4);
  const uint32_t out = GuestArg32(ctx.r6);
  if (!GuestBlockOk(record, 4) || !GuestBlockOk(out, 4)) {
    ctx.r3 = kWsaEinval;
    return;
  }
  uint32_t address;
  std::memcpy(&address, GuestToHost(record), 4);
  std::memcpy(GuestToHost(out), &address, 4);
  LogNetOnce("XnAddrToInAddr " + DottedAddress(address));
  ctx.r3 = 0;
}

// r4 is the address itself (first octet in the high byte of the register).
ONLINE_IMPORT(NetDll_XNetServerToInAddr) {
  const uint32_t value = GuestArg32(ctx.r4);
  const uint32_t out = GuestArg32(ctx.r6);
  if (GuestBlockOk(out, 4)) StoreBE32(GuestToHost(out), value);
  LogNetOnce("ServerToInAddr " + DottedAddress(ByteSwap32(value)) + " service " +
             std::to_string(GuestArg32(ctx.r5)));
  ctx.r3 = 0;
}

ONLINE_IMPORT(NetDll_XNetUnregisterInAddr) { ctx.r3 = 0; }
ONLINE_IMPORT(NetDll_XNetConnect) { ctx.r3 = 0; }
ONLINE_IMPORT(NetDll_XNetGetConnectStatus) { ctx.r3 = kConnected; }
ONLINE_IMPORT(NetDll_XNetRegisterKey) { ctx.r3 = 0; }
ONLINE_IMPORT(NetDll_XNetUnregisterKey) { ctx.r3 = 0; }

// A key identifier's first byte is 0; the key itself is all random.
ONLINE_IMPORT(NetDll_XNetCreateKey) {
  const uint32_t kid = GuestArg32(ctx.r4);
  const uint32_t key = GuestArg32(ctx.r5);
  if ((kid != 0 && !GuestBlockOk(kid, xnet::kXnKidSize)) ||
      (key != 0 && !GuestBlockOk(key, xnet::kXnKeySize))) {
    ctx.r3 = kWsaEfault;
    return;
  }
  if (kid != 0) {
    RandomBytes(kid, xnet::kXnKidSize);
    *GuestToHost(kid) = 0;
  }
  if (key != 0) RandomBytes(key, xnet::kXnKeySize);
  ctx.r3 = 0;
}

ONLINE_IMPORT(NetDll_XNetRandom) {
  const uint32_t buffer = GuestArg32(ctx.r4);
  const uint32_t count = GuestArg32(ctx.r5);
  if (count == 0) {
    ctx.r3 = 0;
    return;
  }
  if (!GuestBlockOk(buffer, count)) {
    ctx.r3 = kWsaEfault;
    return;
  }
  RandomBytes(buffer, count);
  ctx.r3 = 0;
}
