// What video scenarios of the stand-in game share: imports called with
// arguments, the game's CreateDevice through its hook, and the command ring.
#pragma once
#include <initializer_list>

#include "runtime/memory/guest_bytes.h"
#include "tests/standin_game/standin.h"

namespace standin_video {

constexpr uint32_t kFakeDevice = 0x4D000010;
constexpr uint32_t kRingBytes = 0x10000;  // VdInitializeRingBuffer takes log2(bytes) - 3
// The GPU register page: CP_RB_RPTR and CP_RB_WPTR.
constexpr uint32_t kReadPointer = 0x7FC80710;
constexpr uint32_t kWritePointer = 0x7FC80714;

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

}  // namespace standin_video
