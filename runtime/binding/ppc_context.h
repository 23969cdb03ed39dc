// The guest register file and the one function type shared with game_code.dll.
// This layout is a binary interface with the generated library: every offset
// below is fixed and checked at compile time.
#pragma once
#include <cstddef>
#include <cstdint>

struct PPCCRField {
  uint8_t lt, gt, eq, so;
};

struct PPCXer {
  uint8_t so, ov, ca;
  uint8_t pad[5];
};

struct alignas(16) PPCVReg {
  uint8_t bytes[16];
};

struct alignas(64) PPCContext {
  uint64_t r3;
  uint64_t r0;
  uint64_t r1;
  uint64_t r2;
  uint64_t r4, r5, r6, r7, r8, r9, r10;
  uint64_t r11;
  uint64_t r12;
  uint64_t r13;
  uint64_t r14, r15, r16, r17, r18, r19, r20, r21, r22, r23, r24, r25, r26, r27,
      r28, r29, r30, r31;
  uint64_t lr;
  uint64_t ctr;
  PPCXer xer;
  uint64_t reserved;
  uint32_t msr;
  PPCCRField cr[8];
  uint32_t fpscr;
  double f[32];
  uint8_t pad0[8];
  PPCVReg v[128];
  uint8_t pad1[48];
};

static_assert(offsetof(PPCContext, r3) == 0);
static_assert(offsetof(PPCContext, r0) == 8);
static_assert(offsetof(PPCContext, r1) == 16);
static_assert(offsetof(PPCContext, r2) == 24);
static_assert(offsetof(PPCContext, r4) == 32);
static_assert(offsetof(PPCContext, r10) == 80);
static_assert(offsetof(PPCContext, r11) == 88);
static_assert(offsetof(PPCContext, r12) == 96);
static_assert(offsetof(PPCContext, r13) == 104);
static_assert(offsetof(PPCContext, r14) == 112);
static_assert(offsetof(PPCContext, r31) == 248);
static_assert(offsetof(PPCContext, lr) == 256);
static_assert(offsetof(PPCContext, ctr) == 264);
static_assert(offsetof(PPCContext, xer) == 272);
static_assert(offsetof(PPCContext, reserved) == 280);
static_assert(offsetof(PPCContext, msr) == 288);
static_assert(offsetof(PPCContext, cr) == 292);
static_assert(offsetof(PPCContext, fpscr) == 324);
static_assert(offsetof(PPCContext, f) == 328);
static_assert(offsetof(PPCContext, v) == 592);
static_assert(sizeof(PPCContext) == 2688);
static_assert(alignof(PPCContext) == 64);

// Everything that crosses between host and game code: arguments in r3..r10,
// result in r3; base is the host address of guest address 0.
using PPCFunc = void(PPCContext& ctx, uint8_t* base);

struct PPCFuncMapping {
  uintptr_t guest;
  PPCFunc* host;  // null ends a module's list
};

// General register n (0..31) of a context, for code that indexes registers.
inline uint64_t& GuestRegister(PPCContext& ctx, int n) {
  static constexpr size_t kOffsets[32] = {
      8, 16, 24, 0, 32, 40, 48, 56, 64, 72, 80, 88, 96, 104, 112, 120,
      128, 136, 144, 152, 160, 168, 176, 184, 192, 200, 208, 216, 224, 232, 240, 248};
  return *reinterpret_cast<uint64_t*>(reinterpret_cast<uint8_t*>(&ctx) + kOffsets[n]);
}
