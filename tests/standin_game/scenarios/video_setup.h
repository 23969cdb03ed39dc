// What video scenarios of the stand-in game share: imports called with
// arguments, the game's CreateDevice through its hook, and the command ring.
#pragma once
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "runtime/memory/guest_bytes.h"
#include "tests/standin_game/standin.h"

namespace standin_video {

constexpr uint32_t kFakeDevice = 0x4D000010;
constexpr uint32_t kRingBytes = 0x10000;  // VdInitializeRingBuffer takes log2(bytes) - 3
// The GPU register page: CP_RB_RPTR and CP_RB_WPTR.
constexpr uint32_t kReadPointer = 0x7FC80710;
constexpr uint32_t kWritePointer = 0x7FC80714;

// A number from the environment; `fallback` when unset or empty.
inline int EnvNumber(const char* name, int fallback) {
  const char* text = std::getenv(name);
  return text && *text ? std::atoi(text) : fallback;
}

inline uint64_t Import(PPCContext& ctx, uint8_t* base, const char* name, std::initializer_list<uint64_t> args) {
  uint64_t* regs[] = {&ctx.r3, &ctx.r4, &ctx.r5, &ctx.r6, &ctx.r7, &ctx.r8};
  int i = 0;
  for (uint64_t a : args) *regs[i++] = a;
  standin::CallImport(ctx, base, name);
  return ctx.r3;
}

inline uint32_t DeviceEntry() {
  for (const binding_list::HookRow& hook : binding_list::kHooks) {
    if (hook.guest == 0x880A71E0 || hook.guest == 0x82380510) return hook.guest;
  }
  return 0;
}

// The game's CreateDevice (r8 -> a word holding a made-up device) below the stack pointer.
inline void CreateDevice(PPCContext& ctx, uint8_t* base) {
  const uint32_t device_word = static_cast<uint32_t>(ctx.r1) - 0x1000;
  StoreBE32(base + device_word, kFakeDevice);
  ctx.r8 = device_word;
  standin::CallHooked(ctx, base, DeviceEntry());
}

// Physical memory of the given size (4 KB aligned); 0 when refused.
inline uint32_t AllocPhysical(PPCContext& ctx, uint8_t* base, uint32_t bytes) {
  return static_cast<uint32_t>(Import(ctx, base, "MmAllocatePhysicalMemoryEx", {0, bytes, 4, 0, 0xFFFFFFFF, 0x1000}));
}
inline uint32_t PhysicalOf(PPCContext& ctx, uint8_t* base, uint32_t guest) {
  return static_cast<uint32_t>(Import(ctx, base, "MmGetPhysicalAddress", {guest}));
}

// PM4 packets written into the command ring.
inline uint32_t Type0(uint32_t first, uint32_t count) { return ((count - 1) << 16) | first; }
inline uint32_t Type3(uint32_t opcode, uint32_t count) { return 0xC0000000u | ((count - 1) << 16) | (opcode << 8); }

inline uint32_t FloatBits(float f) {
  uint32_t v;
  std::memcpy(&v, &f, 4);
  return v;
}

// The D3D library's clear as the scenarios draw it: three vertices of x, y,
// z and the colour (7 big-endian floats each) at `at`, drawn by a vertex
// shader fetching 32_32_32_32_FLOAT with a stride of 7 dwords through fetch
// constant 0 and a pixel shader, neither created by the game.
inline void PutClearVertices(uint8_t* base, uint32_t at, const float (&xy)[3][2], const float (&colour)[4]) {
  for (uint32_t v = 0; v < 3; ++v) {
    const float words[7] = {xy[v][0], xy[v][1], 0, colour[0], colour[1], colour[2], colour[3]};
    for (uint32_t k = 0; k < 7; ++k) StoreBE32(base + at + 4 * (7 * v + k), FloatBits(words[k]));
  }
}
inline std::vector<uint32_t> ClearVertexShader() {
  return {0x00000000, 0x00010001, 0x00000000, 0x00000000, 38u << 16, 7, 0, 0, 0};
}
inline std::vector<uint32_t> ClearPixelShader() {
  return {0x00000000, 0x10000000, 0x00000000, 0x00000000, 0x00000000, 0x00000000};
}

// Packets written into the ring, wrapping at its end.
class Ring {
 public:
  static constexpr uint32_t kWords = kRingBytes / 4;
  Ring(uint8_t* base, uint32_t guest) : base_(base), guest_(guest) {}
  void Words(std::initializer_list<uint32_t> words) {
    for (uint32_t w : words) StoreBE32(base_ + guest_ + 4 * (write_++ % kWords), w);
  }
  // One-word NOPs up to the ring's start when fewer than `words` are left
  // before its end, so that what is written in place next (a swap) lies in
  // one piece.
  void KeepTogether(uint32_t words) {
    while (write_ % kWords + words > kWords) Words({0x80000000});
  }
  // Waits (up to about 10 s) until the GPU has read everything published.
  void WaitForReader() const {
    for (int i = 0; i < 1000 && LoadBE32(base_ + kReadPointer) != write(); ++i) Sleep(10);
  }
  void Registers(uint32_t first, std::initializer_list<uint32_t> values) {
    Words({Type0(first, static_cast<uint32_t>(values.size()))});
    Words(values);
  }
  // A draw of three auto-generated indices of a rectangle list.
  void Draw() { Draw(8, 3); }
  // A draw of auto-generated indices.
  void Draw(uint32_t primitive, uint32_t count) { Words({Type3(0x22, 2), 0, primitive | 2u << 6 | count << 16}); }
  // A draw of 16-bit indices at a physical address, in an endian mode.
  void DrawIndexed(uint32_t primitive, uint32_t count, uint32_t physical, uint32_t endian) {
    Words({Type3(0x22, 4), 0, primitive | count << 16, physical, endian << 30 | count});
  }
  void Shader(uint32_t type, const std::vector<uint32_t>& code) {
    Words({Type3(0x2B, static_cast<uint32_t>(code.size()) + 2), type, static_cast<uint32_t>(code.size())});
    for (uint32_t w : code) Words({w});
  }
  uint32_t here() const { return guest_ + 4 * (write_ % kWords); }
  void Skip(uint32_t words) { write_ += words; }
  void Publish() { StoreBE32(base_ + kWritePointer, write_ % kWords); }
  uint32_t write() const { return write_ % kWords; }

 private:
  uint8_t* base_;
  uint32_t guest_;
  uint32_t write_ = 0;
};

}  // namespace standin_video
