// A game's video as the host sees it: creates its D3D device through the
// hooked CreateDevice (r8 -> a word holding a made-up device), sets up the
// command ring, and ends GV_STANDIN_FRAMES frames (default 120) with VdSwap
// at about 60 a second, pausing GV_STANDIN_STALL_MS (default 0) before the
// last 10. Waits until the GPU has read every packet, then GV_STANDIN_LINGER_MS
// (default 0, time for the watchdog's later lines); answers 0.
#include <windows.h>

#include <cstdlib>
#include <initializer_list>

#include "tests/standin_game/scenarios/video_setup.h"

namespace {
using namespace standin_video;
constexpr uint32_t kPacketWords = 64;  // a SWAP packet with its body
}  // namespace

STANDIN_SCENARIO(video_frames) {
  CreateDevice(ctx, base);

  const uint32_t ring = AllocPhysical(ctx, base, kRingBytes);
  if (ring == 0) {
    ctx.r3 = 0xBAD00001;
    return;
  }
  const uint32_t physical = PhysicalOf(ctx, base, ring);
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
