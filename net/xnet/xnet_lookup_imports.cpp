// XNet name and quality look-ups, answered locally in online mode: every name
// resolves to the configured servers' address and every QoS probe succeeds
// with fixed figures. The answers live in the runtime heap until released.
#include <cstring>
#include <string>

#include "net/guest_net_memory.h"
#include "net/net_log.h"
#include "net/online_import.h"
#include "net/xnet/xnet_records.h"
#include "runtime/binding/guest_arg.h"
#include "runtime/kernel/objects/host_events.h"
#include "runtime/memory/guest_bytes.h"
#include "runtime/log/log.h"
#include "runtime/memory/guest_memory.h"

namespace {
constexpr size_t kLongestDnsName = 255;
constexpr uint32_t kQosFlagsAnswered = 3;  // target reached, data received
constexpr uint16_t kQosProbes = 4;
constexpr uint16_t kQosMinimumMs = 20;
constexpr uint16_t kQosMedianMs = 25;
constexpr uint32_t kQosBitsPerSecond = 10000000;

void FillQosEntry(uint8_t* entry) {
  using namespace xnet;
  StoreBE8(entry + kQosFlags, kQosFlagsAnswered);
  StoreBE16(entry + kQosProbesSent, kQosProbes);
  StoreBE16(entry + kQosProbesReceived, kQosProbes);
  StoreBE16(entry + kQosMinimumRtt, kQosMinimumMs);
  StoreBE16(entry + kQosMedianRtt, kQosMedianMs);
  StoreBE32(entry + kQosUpstream, kQosBitsPerSecond);
  StoreBE32(entry + kQosDownstream, kQosBitsPerSecond);
}

// A zeroed XnQos of `entries` answered entries (room for one when none),
// or 0 when its size is more than the runtime heap can give.
uint32_t MakeQosAnswer(uint64_t entries) {
  const uint64_t size = xnet::kXnQosInfoSize * (entries > 0 ? entries : 1) + xnet::kXnQosHeader;
  if (size > 0xFFFFFFFFull) return 0;
  const uint32_t block = RuntimeHeapAlloc(static_cast<uint32_t>(size), 16);
  if (block == 0) return 0;
  uint8_t* p = GuestToHost(block);
  StoreBE32(p, static_cast<uint32_t>(entries));
  StoreBE32(p + 4, 0);
  for (uint64_t i = 0; i < entries; ++i) FillQosEntry(p + xnet::kXnQosHeader + i * xnet::kXnQosInfoSize);
  return block;
}

// Hands an answer block to the game: its address into the out word, then
// the event set.
void Deliver(uint32_t block, uint32_t out, uint32_t event) {
  if (GuestBlockOk(out, 4)) StoreBE32(GuestToHost(out), block);
  if (event != 0) SetEventByHandle(event, true);
}

void ReleaseAnswer(uint32_t block) {
  if (block != 0) RuntimeHeapFree(block);
}
}  // namespace

ONLINE_IMPORT(NetDll_XNetDnsLookup) {
  const std::string name = ReadGuestText(GuestArg32(ctx.r4), kLongestDnsName);
  const uint32_t server = ServerAddress();
  const uint32_t block = RuntimeHeapAlloc(xnet::kXnDnsSize, 16);
  if (block == 0) {
    LogNetOnce("DNS answers can't be made: the runtime heap is full");
    ctx.r3 = 0;
    return;
  }
  uint8_t* p = GuestToHost(block);
  StoreBE32(p + xnet::kXnDnsStatus, 0);
  StoreBE32(p + xnet::kXnDnsCount, 1);
  std::memcpy(p + xnet::kXnDnsAddresses, &server, 4);
  Deliver(block, GuestArg32(ctx.r6), GuestArg32(ctx.r5));
  Log("net: DNS '%s' -> %s", name.c_str(), DottedAddress(server).c_str());
  ctx.r3 = 0;
}

ONLINE_IMPORT(NetDll_XNetDnsRelease) {
  ReleaseAnswer(GuestArg32(ctx.r4));
  ctx.r3 = 0;
}

ONLINE_IMPORT(NetDll_XNetQosListen) {
  LogNetOnce("QosListen flags " + std::to_string(GuestArg32(ctx.r8)));
  ctx.r3 = 0;
}

// r4 consoles, r8 servers, the 12th argument an event, the 13th the word
// that receives the answer; the addresses, keys and services don't matter.
ONLINE_IMPORT(NetDll_XNetQosLookup) {
  const uint32_t consoles = GuestArg32(ctx.r4);
  const uint32_t servers = GuestArg32(ctx.r8);
  const uint64_t entries = static_cast<uint64_t>(consoles) + servers;
  const uint32_t block = MakeQosAnswer(entries);
  LogNetOnce("QosLookup of " + std::to_string(consoles) + " consoles and " + std::to_string(servers) +
             " servers");
  if (block == 0) {
    LogNetOnce("QoS answers can't be made: the runtime heap has no room for " + std::to_string(entries) +
               " entries");
  } else {
    Deliver(block, NetStackArg(ctx, 13), NetStackArg(ctx, 12));
  }
  ctx.r3 = 0;
}

ONLINE_IMPORT(NetDll_XNetQosServiceLookup) {
  const uint32_t block = MakeQosAnswer(1);
  if (block == 0) {
    LogNetOnce("QoS answers can't be made: the runtime heap has no room for 1 entry");
  } else {
    Deliver(block, GuestArg32(ctx.r6), GuestArg32(ctx.r5));
  }
  LogNetOnce("QosServiceLookup");
  ctx.r3 = 0;
}

ONLINE_IMPORT(NetDll_XNetQosRelease) {
  ReleaseAnswer(GuestArg32(ctx.r4));
  ctx.r3 = 0;
}
