// Hooks on game A's online code. In online mode the socket-control routine's
// catch-all server rules are narrowed to 127.0.0.1, where the configured
// servers answer, and its calls and the tunnel routine's far end are traced.
// Offline both only run the game's body; the game's result always stands.
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "net/guest_net_memory.h"
#include "net/online_settings.h"
#include "runtime/binding/call_original.h"
#include "runtime/binding/guest_arg.h"
#include "runtime/binding/guest_hook.h"
#include "runtime/log/log.h"
#include "runtime/memory/guest_bytes.h"
#include "runtime/memory/guest_memory.h"

namespace {
constexpr uint32_t kTagXmap = 0x786D6170;  // 'xmap': the server rules
constexpr uint32_t kMostRules = 32;
constexpr uint32_t kRuleSize = 20;         // address, mask, a value, 8 bytes unread
constexpr uint32_t kTraceEvery = 200;
constexpr size_t kLongestKey = 128;

// A rule of address 0 and mask 0 takes any address; one with a non-zero
// third word is made to take only 127.0.0.1.
void NarrowServerRules(uint32_t rules, uint32_t count) {
  count = count < kMostRules ? count : kMostRules;
  if (count == 0 || !GuestBlockOk(rules, uint64_t{count} * kRuleSize)) return;
  for (uint32_t i = 0; i < count; ++i) {
    uint8_t* rule = GuestToHost(rules + i * kRuleSize);
    if (LoadBE32(rule) != 0 || LoadBE32(rule + 4) != 0 || LoadBE32(rule + 8) == 0) continue;
    std::memcpy(rule, "\x7F\x00\x00\x01", 4);
    StoreBE32(rule + 4, 0xFFFFFFFF);
    Log("net: the server rule now takes only 127.0.0.1");
  }
}

// The number of this call of the tag (1 for the first).
uint32_t CountControlCall(uint32_t tag) {
  static std::mutex mutex;
  static std::map<uint32_t, uint32_t> counts;
  std::lock_guard<std::mutex> hold(mutex);
  return ++counts[tag];
}

std::string TagText(uint32_t tag) {
  std::string text;
  for (int shift = 24; shift >= 0; shift -= 8) {
    const char c = static_cast<char>(tag >> shift);
    if (c == '\0') break;
    text.push_back(c);
  }
  return text;
}
}  // namespace

GUEST_HOOK(SocketControlHook, 0x829A0298) {
  if (IsOnline()) {
    const uint32_t socket = GuestArg32(ctx.r3);
    const uint32_t tag = GuestArg32(ctx.r4);
    const uint32_t value = GuestArg32(ctx.r5);
    const uint32_t pointer = GuestArg32(ctx.r6);
    if (socket == 0 && tag == kTagXmap && pointer != 0) NarrowServerRules(pointer, value);
    const uint32_t call = CountControlCall(tag);
    if (call == 1 || call % kTraceEvery == 0) {
      Log("net: SocketControl '%s' #%u socket %08X value %08X ptr %08X lr %08X", TagText(tag).c_str(), call,
          socket, value, pointer, static_cast<uint32_t>(ctx.lr));
    }
  }
  CallOriginal<50>(ctx, base);
}

GUEST_HOOK(TunnelHook, 0x829A6ED0) {
  if (IsOnline()) {
    const uint32_t far_end = GuestArg32(ctx.r4);
    if (GuestBlockOk(far_end, 4)) {
      const std::string key = ReadGuestText(GuestArg32(ctx.r5), kLongestKey);
      Log("net: tunnel to %08X, key of %u characters", LoadBE32(GuestToHost(far_end)),
          static_cast<unsigned>(key.size()));
    }
  }
  CallOriginal<51>(ctx, base);
}
