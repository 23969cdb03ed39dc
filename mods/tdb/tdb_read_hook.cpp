// VOSK_TDBLOG trace of the game's database reader: failed reads (the first
// 20) with the reader's first six words, and dumps of what was read (the
// first 60 reads of 4 or 16 bytes, or of a multiple of 8 up to 1600).
#include <cstdio>
#include <string>
#include <vector>

#include "mods/hooks/guest_log_text.h"
#include "mods/hooks/guest_peek.h"
#include "mods/hooks/hook_registers.h"
#include "mods/hooks/mod_switches.h"
#include "mods/hooks/rate_limit.h"
#include "runtime/binding/call_original.h"
#include "runtime/binding/guest_hook.h"
#include "runtime/log/log.h"
#include "runtime/memory/guest_bytes.h"

namespace {
constexpr uint32_t kMaxDump = 1600;

bool Dumped(uint32_t count) { return count == 4 || count == 16 || (count % 8 == 0 && count <= kMaxDump); }

// 4 or 16 bytes as hex digits; otherwise each pair of words as TAG@number.
std::string Dump(uint32_t destination, uint32_t count) {
  std::vector<uint8_t> bytes(count);
  if (!mods::PeekGuestBytes(destination, bytes.data(), count)) {
    for (uint32_t i = 0; i < count; i += 4) StoreBE32(&bytes[i], mods::PeekGuestWord(destination + i));
  }
  std::string text;
  char piece[32];
  if (count == 4 || count == 16) {
    for (uint8_t b : bytes) {
      std::snprintf(piece, sizeof(piece), "%02X", b);
      text += piece;
    }
    return text;
  }
  for (uint32_t i = 0; i + 8 <= count; i += 8) {
    std::snprintf(piece, sizeof(piece), "@%u ", LoadBE32(&bytes[i + 4]));
    text += mods::TagText(LoadBE32(&bytes[i]));
    text += piece;
  }
  return text;
}
}  // namespace

GUEST_HOOK(TdbReadHook, 0x829DA8C8) {
  const uint32_t reader = mods::HookArg(ctx, 3), destination = mods::HookArg(ctx, 4),
                 count = mods::HookArg(ctx, 5), lr = mods::HookLr(ctx);
  CallOriginal<58>(ctx, base);
  if (!mods::ModSwitchOn(mods::ModSwitch::kTdbLog)) return;
  const uint32_t result = static_cast<uint32_t>(ctx.r3);
  static mods::RateLimitedCounter failures, dumps;
  if (result != 0 && failures.Allow(20)) {
    uint32_t w[6];
    for (int i = 0; i < 6; ++i) w[i] = mods::PeekGuestWord(reader + 4 * i);
    Log("tdbread: read of %u bytes into %08X FAILED -> %u (reader %08X: %08X %08X %08X %08X %08X %08X), lr %08X",
        count, destination, result, reader, w[0], w[1], w[2], w[3], w[4], w[5], lr);
  }
  if (Dumped(count) && dumps.Allow(60)) {
    Log("tdbread: %u bytes -> %08X: %s", count, result, Dump(destination, count).c_str());
  }
}
