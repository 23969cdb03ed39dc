// First pictures from the command stream: four frames, each clearing a
// 1280x720 8_8_8_8 surface at EDRAM tile 0 by a clear-only resolve, clearing
// rows 0-360 orange by a draw of unknown shaders (the D3D library's clear),
// resolving the top-left 64x64 into a block of its own (8_8_8_8, endian mode
// 2) and the whole surface into the front buffer, then VdSwap naming it.
// After frame 2 it waits for the GPU and compares the block with the tiled,
// swapped orange words: 0 when all match, else 0xBAD00000 + the first wrong
// texel.
#include <windows.h>

#include <cstring>
#include <vector>

#include "tests/standin_game/scenarios/video_setup.h"

namespace {
using namespace standin_video;

constexpr uint32_t kOrangeInGuest = 0xFF0080FF;  // (1, 0.5, 0, 1) with its bytes swapped in 32 bits
constexpr uint32_t kFrames = 4;

uint32_t Type0(uint32_t first, uint32_t count) { return ((count - 1) << 16) | first; }
uint32_t Type3(uint32_t opcode, uint32_t count) { return 0xC0000000u | ((count - 1) << 16) | (opcode << 8); }

uint32_t FloatBits(float f) {
  uint32_t v;
  std::memcpy(&v, &f, 4);
  return v;
}

class Ring {
 public:
  Ring(uint8_t* base, uint32_t guest) : base_(base), guest_(guest) {}
  void Words(std::initializer_list<uint32_t> words) {
    for (uint32_t w : words) StoreBE32(base_ + guest_ + 4 * write_++, w);
  }
  void Registers(uint32_t first, std::initializer_list<uint32_t> values) {
    Words({Type0(first, static_cast<uint32_t>(values.size()))});
    Words(values);
  }
  // A draw of three auto-generated indices of a rectangle list.
  void Draw() { Words({Type3(0x22, 2), 0, 8u | 2u << 6 | 3u << 16}); }
  void Shader(uint32_t type, const std::vector<uint32_t>& code) {
    Words({Type3(0x2B, static_cast<uint32_t>(code.size()) + 2), type, static_cast<uint32_t>(code.size())});
    for (uint32_t w : code) Words({w});
  }
  uint32_t here() const { return guest_ + 4 * write_; }
  void Skip(uint32_t words) { write_ += words; }
  void Publish() { StoreBE32(base_ + kWritePointer, write_); }
  uint32_t write() const { return write_; }

 private:
  uint8_t* base_;
  uint32_t guest_;
  uint32_t write_ = 0;
};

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

  // The clear's three vertices: x, y, z, then the colour, big-endian.
  const float vertices[3][2] = {{0, 0}, {1280, 0}, {0, 360}};
  for (uint32_t v = 0; v < 3; ++v) {
    const float words[7] = {vertices[v][0], vertices[v][1], 0, 1, 0.5f, 0, 1};
    for (uint32_t k = 0; k < 7; ++k) StoreBE32(base + data + 4 * (7 * v + k), FloatBits(words[k]));
  }
  // The front buffer's texture fetch constant: its second word names the memory.
  const uint32_t fetch = data + 0x800;
  StoreBE32(base + fetch + 4, front_physical);
  std::memset(base + block, 0, 64 * 64 * 4);

  // A vertex shader fetching 32_32_32_32_FLOAT with a stride of 7 dwords
  // through fetch constant 0, and a pixel shader, neither created by the game.
  const std::vector<uint32_t> vertex = {0x00000000, 0x00010001, 0x00000000, 0x00000000, 38u << 16, 7, 0, 0, 0};
  const std::vector<uint32_t> pixel = {0x00000000, 0x10000000, 0x00000000, 0x00000000, 0x00000000, 0x00000000};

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
  ctx.r3 = 0;
}
