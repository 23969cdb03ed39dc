// A triangle and a quad of the game's own shaders: both stand-in shaders
// (whose translations the demo's shaders.bin holds) are created through the
// game's shader-creation entries, then for GV_STANDIN_FRAMES frames (default
// 3) their microcode is loaded by PM4 (the vertex fetches patched as the
// library does: four floats through fetch constant 0, stride 4 dwords), the
// surface cleared black by the library's clear, a triangle drawn by auto
// indices and a quad list by 16-bit indices, pixel constant c0 green;
// resolved into the front buffer and swapped.
#include <windows.h>

#include <cstring>
#include <vector>

#include "tests/standin_game/scenarios/game_shaders.h"

namespace {
using namespace standin_video;

}  // namespace

STANDIN_SCENARIO(draw_triangle) {
  CreateDevice(ctx, base);
  const uint32_t ring_guest = AllocPhysical(ctx, base, kRingBytes);
  const uint32_t data = AllocPhysical(ctx, base, 0x1000);
  const uint32_t front = AllocPhysical(ctx, base, 1280 * 736 * 4);
  const testkit::XenosBlobFields pixel = ColourPixelBlob();
  const testkit::XenosBlobFields vertex = VertexBlob();
  if (!ring_guest || !data || !front || !CreateShader(ctx, base, vertex) || !CreateShader(ctx, base, pixel)) {
    ctx.r3 = 0xBAD00001;
    return;
  }
  Import(ctx, base, "VdInitializeRingBuffer", {PhysicalOf(ctx, base, ring_guest), 13});
  const uint32_t data_physical = PhysicalOf(ctx, base, data);
  const uint32_t front_physical = PhysicalOf(ctx, base, front);

  // 0x000: the clear's three vertices (x, y, z, colour); 0x100: the
  // triangle and the quad as float4 positions; 0x200: the quad's indices;
  // 0x800: the front buffer's fetch constant.
  PutClearVertices(base, data, {{0, 0}, {1280, 0}, {0, 720}}, {0, 0, 0, 1});
  const float positions[7][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0, 0.5f},   {-0.9f, 0.6f},
                                 {-0.6f, 0.6f},  {-0.6f, 0.9f}, {-0.9f, 0.9f}};
  for (uint32_t v = 0; v < 7; ++v) {
    const float words[4] = {positions[v][0], positions[v][1], 0, 1};
    for (uint32_t k = 0; k < 4; ++k) StoreBE32(base + data + 0x100 + 4 * (4 * v + k), FloatBits(words[k]));
  }
  StoreBE32(base + data + 0x200, 3u << 16 | 4);  // big-endian 16-bit halves
  StoreBE32(base + data + 0x204, 5u << 16 | 6);
  const uint32_t fetch = data + 0x800;
  StoreBE32(base + fetch + 4, front_physical);

  // The loaded vertex microcode: the fetches patched (four floats from r0's
  // index through fetch constant 0, stride 4; TEXCOORD0 into r1 by a mini fetch).
  std::vector<uint32_t> loaded = vertex.microcode;
  const uint32_t patched[6] = {0x00000000, 38u << 16 | 0x688, 4, 1u << 12, 1u << 30 | 38u << 16 | 0x688, 4};
  std::memcpy(loaded.data(), patched, sizeof patched);
  const std::vector<uint32_t> clear_vertex = ClearVertexShader(), clear_pixel = ClearPixelShader();

  Ring ring(base, ring_guest);
  const int frames = EnvNumber("GV_STANDIN_FRAMES", 3);
  for (int frame = 1; frame <= frames; ++frame) {
    // A frame's commands are written only over what the GPU has read.
    ring.WaitForReader();
    SurfaceRegisters(ring);
    // Black by the library's clear.
    ring.Shader(0, clear_vertex);
    ring.Shader(1, clear_pixel);
    ring.Registers(0x4800, {data_physical | 3, 2});
    ring.Draw();
    // The game's draws.
    ring.Shader(0, loaded);
    ring.Shader(1, pixel.microcode);
    GameViewport(ring);
    ring.Registers(0x4800, {(data_physical + 0x100) | 3, 28u << 2 | 2});
    ring.Registers(0x4400, {0, FloatBits(1), 0, FloatBits(1)});
    ring.Draw(4, 3);
    ring.DrawIndexed(13, 4, data_physical + 0x200, 1);
    // The frame into the front buffer.
    ResolveFrontAndSwap(ctx, base, ring, front_physical, fetch);
    Sleep(16);
  }
  ring.WaitForReader();
  ctx.r3 = 0;
}
