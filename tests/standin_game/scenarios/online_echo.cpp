// The network library online, as a game uses it: a DNS lookup of the
// servers, a UDP socket bound to the any-address, an overlapped receive that
// is pending, a datagram to the echo peer (127.0.0.3, port from the
// environment) whose answer the poll thread delivers, and the overlapped
// result with its size.
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "runtime/memory/guest_bytes.h"
#include "tests/standin_game/standin.h"

namespace {
constexpr uint64_t kFailed = ~0ull;
constexpr uint32_t kPayload = 24;

uint64_t Call(PPCContext& ctx, uint8_t* base, const char* name, std::initializer_list<uint64_t> args) {
  uint64_t* regs[] = {&ctx.r4, &ctx.r5, &ctx.r6, &ctx.r7, &ctx.r8, &ctx.r9, &ctx.r10};
  for (uint64_t* r : regs) *r = 0;
  ctx.r3 = 0;
  size_t i = 0;
  for (uint64_t a : args) *regs[i++] = a;
  standin::CallImport(ctx, base, name);
  return ctx.r3;
}
}  // namespace

STANDIN_SCENARIO(online_echo) {
  const char* port_text = std::getenv(standin::kEchoPortVariable);
  const uint16_t port = port_text ? static_cast<uint16_t>(std::atoi(port_text)) : 0;
  uint32_t step = 0;
  const auto fail = [&] { ctx.r3 = 0xBAD0E000u + step; };
  ctx.r3 = 0x400;
  standin::CallImport(ctx, base, "ExAllocatePool");
  const uint32_t block = static_cast<uint32_t>(ctx.r3);
  if (++step, block == 0 || port == 0) return fail();
  std::memset(base + block, 0, 0x400);
  const uint32_t name = block, out = block + 0x20, peer = block + 0x30, wsabuf = block + 0x40;
  const uint32_t record = block + 0x60, data = block + 0x100, reply = block + 0x200;
  std::memcpy(base + name, "tulsk.example", 14);

  // 1 .. 2: the DNS answer is the servers' address.
  if (++step, Call(ctx, base, "NetDll_XNetDnsLookup", {name, 0, out}) != 0) return fail();
  const uint32_t dns = LoadBE32(base + out);
  if (++step, dns == 0 || LoadBE32(base + dns + 4) != 1 || std::memcmp(base + dns + 8, "\x7F\x00\x00\x03", 4) != 0) {
    return fail();
  }
  // 3 .. 4: a UDP socket bound to 0.0.0.0:0 (the host binds this copy's address).
  const uint64_t s = Call(ctx, base, "NetDll_socket", {2, 2, 17});
  if (++step, s == kFailed) return fail();
  StoreBE16(base + peer, 2);
  if (++step, Call(ctx, base, "NetDll_bind", {s, peer, 16}) != 0) return fail();
  // 5 .. 6: an overlapped receive with nothing waiting is pending.
  StoreBE32(base + wsabuf, 64);
  StoreBE32(base + wsabuf + 4, reply);
  const uint32_t saved_r1 = static_cast<uint32_t>(ctx.r1);
  ctx.r1 = saved_r1 - 0x100;  // a frame of our own for the stack arguments
  StoreBE32(base + ctx.r1 + 0x54, record);
  StoreBE32(base + ctx.r1 + 0x5C, 0);
  const uint64_t queued = Call(ctx, base, "NetDll_WSARecvFrom", {s, wsabuf, 1, 0, 0, 0, 0});
  ctx.r1 = saved_r1;
  if (++step, queued != kFailed) return fail();
  if (++step, Call(ctx, base, "NetDll_WSAGetLastError", {}) != 997 || LoadBE32(base + record) != 0x103) {
    return fail();
  }
  // 7: the datagram goes to the echo peer.
  for (uint32_t i = 0; i < kPayload; ++i) base[data + i] = static_cast<uint8_t>('a' + i);
  StoreBE16(base + peer, 2);
  StoreBE16(base + peer + 2, port);
  std::memcpy(base + peer + 4, base + dns + 8, 4);
  if (++step, Call(ctx, base, "NetDll_sendto", {s, data, kPayload, 0, peer, 16}) != kPayload) return fail();
  // 8 .. 9: the answer arrives through the poll thread.
  const uint32_t bytes = block + 0x80, flags = block + 0x84;
  if (++step, Call(ctx, base, "NetDll_WSAGetOverlappedResult", {s, record, bytes, 1, flags}) != 1) return fail();
  if (++step, LoadBE32(base + bytes) != kPayload || std::memcmp(base + reply, base + data, kPayload) != 0) {
    return fail();
  }
  Call(ctx, base, "NetDll_closesocket", {s});
  ctx.r3 = standin::kOnlineEchoAnswer;
}
