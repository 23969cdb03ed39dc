// Four textured quads of the game's own shaders across the top of the
// screen (256x256 each, point sampling), texture fetch constant 0 pointing
// in turn at: a 64x64 tiled 8_8_8_8 checkerboard of 8x8 squares (red and
// white), a 64x64 DXT1 texture (green left half, blue right half), a 64x64
// 5-6-5 texture (0xF800 left, 0x001F right; converted on the CPU), and a
// texture the scenario resolves into in the same frame (yellow). In frame 3
// it no longer resolves there, and the CPU fills that memory with cyan.
#include <windows.h>

#include <cstring>
#include <vector>

#include "gpu/edram/tiling_table.h"
#include "tests/standin_game/scenarios/game_shaders.h"

namespace {
using namespace standin_video;

constexpr uint32_t kFrames = 3;
constexpr uint32_t kSize = 64;
// 8_8_8_8 texels as stored for endian mode 2: red in the low byte once swapped.
constexpr uint32_t kRed = 0xFF0000FF, kWhite = 0xFFFFFFFF, kCyan = 0xFFFFFF00;
constexpr uint32_t kIdentitySwizzle = 0x688u << 1;

// Byte offset of texel (x, y) of a 64-texel-wide 2D-tiled 4-byte texture.
uint32_t TiledOffset(uint32_t x, uint32_t y) {
  return TileTexelOffset(x & 31, y & 31, 2) + ((y / 32) * 2 + x / 32) * 4096;
}

void FillTiled(uint8_t* at, uint32_t colour) {
  for (uint32_t y = 0; y < kSize; ++y)
    for (uint32_t x = 0; x < kSize; ++x) StoreBE32(at + TiledOffset(x, y), colour);
}

// A fetch constant of a 64x64 2D texture with point sampling.
void TextureFetch(Ring& ring, uint32_t physical, uint32_t format, bool tiled, uint32_t endian) {
  ring.Registers(0x4800, {2u | 2u << 22 | (tiled ? 1u << 31 : 0), format | endian << 6 | physical,
                          (kSize - 1) | (kSize - 1) << 13, kIdentitySwizzle, 0, 1u << 9});
}

}  // namespace

STANDIN_SCENARIO(draw_textured) {
  CreateDevice(ctx, base);
  const uint32_t ring_guest = AllocPhysical(ctx, base, kRingBytes);
  const uint32_t data = AllocPhysical(ctx, base, 0x1000);
  const uint32_t checker = AllocPhysical(ctx, base, kSize * kSize * 4);
  const uint32_t dxt = AllocPhysical(ctx, base, 0x1000);
  const uint32_t rgb565 = AllocPhysical(ctx, base, kSize * kSize * 2);
  const uint32_t drawn = AllocPhysical(ctx, base, kSize * kSize * 4);
  const uint32_t front = AllocPhysical(ctx, base, 1280 * 736 * 4);
  const testkit::XenosBlobFields vertex = VertexBlob(), pixel = TexturedPixelBlob();
  if (!ring_guest || !data || !checker || !dxt || !rgb565 || !drawn || !front || !CreateShader(ctx, base, vertex) ||
      !CreateShader(ctx, base, pixel)) {
    ctx.r3 = 0xBAD00001;
    return;
  }
  Import(ctx, base, "VdInitializeRingBuffer", {PhysicalOf(ctx, base, ring_guest), 13});
  const uint32_t data_physical = PhysicalOf(ctx, base, data);
  const uint32_t front_physical = PhysicalOf(ctx, base, front);
  const uint32_t drawn_physical = PhysicalOf(ctx, base, drawn);
  const uint32_t textures[4] = {PhysicalOf(ctx, base, checker), PhysicalOf(ctx, base, dxt),
                                PhysicalOf(ctx, base, rgb565), drawn_physical};

  // The textures.
  for (uint32_t y = 0; y < kSize; ++y)
    for (uint32_t x = 0; x < kSize; ++x)
      StoreBE32(base + checker + TiledOffset(x, y), ((x / 8 + y / 8) & 1) ? kWhite : kRed);
  for (uint32_t by = 0; by < kSize / 4; ++by) {
    for (uint32_t bx = 0; bx < kSize / 4; ++bx) {
      uint8_t* block = base + dxt + 8 * (by * (kSize / 4) + bx);
      const uint16_t colour = bx < 8 ? 0x07E0 : 0x001F;  // green, blue (red in the high bits)
      StoreBE16(block, colour);
      StoreBE16(block + 2, colour);
      StoreBE32(block + 4, 0);
    }
  }
  for (uint32_t y = 0; y < kSize; ++y)
    for (uint32_t x = 0; x < kSize; ++x) StoreBE16(base + rgb565 + 2 * (y * kSize + x), x < 32 ? 0xF800 : 0x001F);

  // 0x000: the black clear's vertices, 0x080: the yellow clear's; 0x100:
  // four quads of float4 position and float4 texture coordinates; 0x400:
  // their 16-bit indices; 0x800: the front buffer's fetch constant.
  PutClearVertices(base, data, {{0, 0}, {1280, 0}, {0, 720}}, {0, 0, 0, 1});
  PutClearVertices(base, data + 0x80, {{0, 0}, {1280, 0}, {0, 720}}, {1, 1, 0, 1});
  const float top = 1.0f, bottom = 1.0f - 256.0f / 360.0f;
  for (uint32_t q = 0; q < 4; ++q) {
    const float left = -1.0f + 0.4f * q, right = left + 0.4f;
    const float corners[4][4] = {{left, top, 0, 0}, {right, top, 1, 0}, {right, bottom, 1, 1}, {left, bottom, 0, 1}};
    for (uint32_t v = 0; v < 4; ++v) {
      const float words[8] = {corners[v][0], corners[v][1], 0, 1, corners[v][2], corners[v][3], 0, 1};
      for (uint32_t k = 0; k < 8; ++k) StoreBE32(base + data + 0x100 + 4 * (8 * (4 * q + v) + k), FloatBits(words[k]));
    }
    StoreBE32(base + data + 0x400 + 8 * q, (4 * q) << 16 | (4 * q + 1));
    StoreBE32(base + data + 0x404 + 8 * q, (4 * q + 2) << 16 | (4 * q + 3));
  }
  const uint32_t fetch = data + 0x800;
  StoreBE32(base + fetch + 4, front_physical);

  // The loaded vertex microcode: POSITION as four floats through vertex
  // fetch constant 3 (registers 0x4806, clear of texture fetch 0), stride 8;
  // TEXCOORD0 into r1 by a mini fetch 4 dwords on.
  std::vector<uint32_t> loaded = vertex.microcode;
  const uint32_t patched[6] = {1u << 20, 38u << 16 | 0x688, 8, 1u << 12, 1u << 30 | 38u << 16 | 0x688, 4u << 8};
  std::memcpy(loaded.data(), patched, sizeof patched);
  const std::vector<uint32_t> clear_vertex = ClearVertexShader(), clear_pixel = ClearPixelShader();

  Ring ring(base, ring_guest);
  for (uint32_t frame = 1; frame <= kFrames; ++frame) {
    if (frame == kFrames) {
      // The GPU is done with the frames before (and their write-backs);
      // the CPU now owns the resolved texture's memory.
      ring.WaitForReader();
      FillTiled(base + drawn, kCyan);
    }
    SurfaceRegisters(ring);
    ring.Shader(0, clear_vertex);
    ring.Shader(1, clear_pixel);
    if (frame < kFrames) {
      // Render to texture: yellow, resolved into the fourth texture.
      ring.Registers(0x4800, {(data_physical + 0x80) | 3, 2});
      ring.Draw();
      ring.Registers(0x2208, {6});
      ring.Registers(0x2082, {kSize | kSize << 16});
      ring.Registers(0x2318, {0, drawn_physical, kSize | kSize << 16, 6u << 7 | 2});
      ring.Draw();
      ring.Registers(0x2082, {1280 | 720u << 16});
      ring.Registers(0x2208, {4});
    }
    // Black by the library's clear.
    ring.Registers(0x4800, {data_physical | 3, 2});
    ring.Draw();
    // The game's textured quads.
    ring.Shader(0, loaded);
    ring.Shader(1, pixel.microcode);
    GameViewport(ring);
    ring.Registers(0x4806, {(data_physical + 0x100) | 3, 128u << 2 | 2});
    const uint32_t formats[4] = {6, 18, 4, 6}, endians[4] = {2, 1, 1, 2};
    const bool tiled[4] = {true, false, false, true};
    for (uint32_t q = 0; q < 4; ++q) {
      TextureFetch(ring, textures[q], formats[q], tiled[q], endians[q]);
      ring.DrawIndexed(13, 4, data_physical + 0x400 + 8 * q, 1);
    }
    // The frame into the front buffer.
    ResolveFrontAndSwap(ctx, base, ring, front_physical, fetch);
    Sleep(16);
  }
  ring.WaitForReader();
  ctx.r3 = 0;
}
