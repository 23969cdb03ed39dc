// First pictures from the command stream: four frames, each clearing a
// 1280x720 8_8_8_8 surface at EDRAM tile 0 by a clear-only resolve, clearing
// rows 0-360 orange by a draw of unknown shaders (the D3D library's clear),
// resolving the top-left 64x64 into a block of its own (8_8_8_8, endian mode
// 2) and the whole surface into the front buffer, then VdSwap naming it.
// After frame 2 it waits for the GPU and compares the block with the tiled,
// swapped orange words: 0 when all match, else 0xBAD00000 + the first wrong
// texel. GV_STANDIN_LINGER_MS keeps the last frame shown before it returns.
#include <windows.h>

#include <cstring>
#include <vector>

#include "tests/standin_game/scenarios/video_setup.h"

namespace {
using namespace standin_video;

constexpr uint32_t kOrangeInGuest = 0xFF0080FF;  // (1, 0.5, 0, 1) with its bytes swapped in 32 bits
constexpr uint32_t kFrames = 4;

}  // namespace

STANDIN_SCENARIO(edram_resolve) {
  CreateDevice(ctx, base);
  const uint32_t ring_guest = AllocPhysical(ctx, base, kRingBytes);
  const uint32_t data = AllocPhysical(ctx, base, 0x1000);
  const uint32_t block = AllocPhysical(ctx, base, 64 * 64 * 4);
  const uint32_t front = AllocPhysical(ctx, base, 1280 * 736 * 4);
  if (!ring_guest || !data || !block || !front) {
    ctx.r3 = 0xBAD00001;
    return;
  }
  Import(ctx, base, "VdInitializeRingBuffer", {PhysicalOf(ctx, base, ring_guest), 13});
  const uint32_t data_physical = PhysicalOf(ctx, base, data);
  const uint32_t block_physical = PhysicalOf(ctx, base, block);
  const uint32_t front_physical = PhysicalOf(ctx, base, front);

  // The clear's three vertices, orange.
  PutClearVertices(base, data, {{0, 0}, {1280, 0}, {0, 360}}, {1, 0.5f, 0, 1});
  // The front buffer's texture fetch constant: its second word names the memory.
  const uint32_t fetch = data + 0x800;
  StoreBE32(base + fetch + 4, front_physical);
  std::memset(base + block, 0, 64 * 64 * 4);

  const std::vector<uint32_t> vertex = ClearVertexShader();
  const std::vector<uint32_t> pixel = ClearPixelShader();

  Ring ring(base, ring_guest);
  for (uint32_t frame = 1; frame <= kFrames; ++frame) {
    ring.Registers(0x2000, {1280, 0, 0x200});  // surface pitch, colour at tile 0, depth elsewhere
    ring.Registers(0x2080, {0, 0, 1280 | 720u << 16});
    // Clear-only resolve: the whole surface to 0xFFCC6633.
    ring.Registers(0x2208, {6});
    ring.Registers(0x2318, {3u << 20 | 0x100});
    ring.Registers(0x231E, {0xFFCC6633});
    ring.Draw();
    // The library's clear of rows 0-360 to (1, 0.5, 0, 1).
    ring.Shader(0, vertex);
    ring.Shader(1, pixel);
    ring.Registers(0x4800, {data_physical | 3, 2});
    ring.Registers(0x2208, {4});
    ring.Registers(0x2104, {0xF});
    ring.Registers(0x2200, {0});
    ring.Draw();
    // The top-left 64x64 into its own block, then the frame into the front buffer.
    ring.Registers(0x2208, {6});
    ring.Registers(0x2082, {64 | 64u << 16});
    ring.Registers(0x2318, {0, block_physical, 64 | 64u << 16, 6u << 7 | 2});
    ring.Draw();
    ring.Registers(0x2082, {1280 | 720u << 16});
    ring.Registers(0x2318, {0, front_physical, 1280 | 720u << 16, 6u << 7 | 2});
    ring.Draw();
    Import(ctx, base, "VdSwap", {ring.here(), fetch});
    ring.Skip(64);
    ring.Publish();
    if (frame == 2) {
      for (int i = 0; i < 1000 && LoadBE32(base + kReadPointer) != ring.write(); ++i) Sleep(10);
      for (uint32_t t = 0; t < 64 * 64; ++t) {
        if (LoadBE32(base + block + 4 * t) != kOrangeInGuest) {
          ctx.r3 = 0xBAD00000 + t;
          return;
        }
      }
    }
    Sleep(16);
  }
  for (int i = 0; i < 1000 && LoadBE32(base + kReadPointer) != ring.write(); ++i) Sleep(10);
  // The last frame stays in the window this long (a screenshot test looks at it).
  Sleep(static_cast<DWORD>(EnvNumber("GV_STANDIN_LINGER_MS", 0)));
  ctx.r3 = 0;
}
