// A game's video as the host sees it: creates its D3D device through the
// hooked CreateDevice (r8 -> a word holding a made-up device), sets up the
// command ring, and ends GV_STANDIN_FRAMES frames (default 120) with VdSwap
// at about 60 a second, pausing GV_STANDIN_STALL_MS (default 0) before the
// last 10. Waits until the GPU has read every packet, then GV_STANDIN_LINGER_MS
// (default 0, time for the watchdog's later lines); answers 0.
#include <windows.h>

#include <cstdlib>
#include <initializer_list>

#include "runtime/memory/guest_bytes.h"
#include "tests/standin_game/standin.h"

namespace {
constexpr uint32_t kFakeDevice = 0x4D000010;
constexpr uint32_t kRingBytes = 0x10000;  // VdInitializeRingBuffer takes log2(bytes) - 3
constexpr uint32_t kPacketWords = 64;     // a SWAP packet with its body
// The GPU register page: CP_RB_RPTR and CP_RB_WPTR.
constexpr uint32_t kReadPointer = 0x7FC80710;
constexpr uint32_t kWritePointer = 0x7FC80714;

uint64_t Import(PPCContext& ctx, uint8_t* base, const char* name, std::initializer_list<uint64_t> args) {
  uint64_t* regs[] = {&ctx.r3, &ctx.r4, &ctx.r5, &ctx.r6, &ctx.r7, &ctx.r8};
  int i = 0;
  for (uint64_t a : args) *regs[i++] = a;
  standin::CallImport(ctx, base, name);
  return ctx.r3;
}

uint32_t DeviceEntry() {
  for (const binding_list::HookRow& hook : binding_list::kHooks) {
    if (hook.guest == 0x880A71E0 || hook.guest == 0x82380510) return hook.guest;
  }
  return 0;
}

int EnvNumber(const char* name, int fallback) {
  const char* text = std::getenv(name);
  return text && *text ? std::atoi(text) : fallback;
}
}  // namespace

STANDIN_SCENARIO(video_frames) {
  const uint32_t device_word = static_cast<uint32_t>(ctx.r1) - 0x1000;  // below the stack pointer
  StoreBE32(base + device_word, kFakeDevice);
  ctx.r8 = device_word;
  standin::CallHooked(ctx, base, DeviceEntry());

  const uint32_t ring = static_cast<uint32_t>(
      Import(ctx, base, "MmAllocatePhysicalMemoryEx", {0, kRingBytes, 4, 0, 0xFFFFFFFF, 0x1000}));
  if (ring == 0) {
    ctx.r3 = 0xBAD00001;
    return;
  }
  const uint32_t physical = static_cast<uint32_t>(Import(ctx, base, "MmGetPhysicalAddress", {ring}));
  Import(ctx, base, "VdInitializeRingBuffer", {physical, 13});

  const int frames = EnvNumber("GV_STANDIN_FRAMES", 120);
  const int stall_ms = EnvNumber("GV_STANDIN_STALL_MS", 0);
  const uint32_t ring_words = kRingBytes / 4;
  uint32_t write = 0;
  for (int frame = 0; frame < frames; ++frame) {
    if (frame == frames - 10 && stall_ms > 0) Sleep(static_cast<DWORD>(stall_ms));
    Import(ctx, base, "VdSwap", {ring + write * 4, 0});
    write = (write + kPacketWords) % ring_words;
    StoreBE32(base + kWritePointer, write);
    Sleep(16);
  }
  for (int i = 0; i < 500 && LoadBE32(base + kReadPointer) != write; ++i) Sleep(10);
  Sleep(static_cast<DWORD>(EnvNumber("GV_STANDIN_LINGER_MS", 0)));
  ctx.r3 = 0;
}
