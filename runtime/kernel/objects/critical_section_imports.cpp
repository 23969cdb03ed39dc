// Guest critical sections and spin locks (runtime/kernel/objects/critical_section.h).
#include <algorithm>

#include "runtime/binding/guest_arg.h"
#include "runtime/binding/guest_import.h"
#include "runtime/kernel/objects/critical_section.h"

namespace {
uint8_t* At(uint8_t* base, uint64_t reg) { return base + GuestArg32(reg); }
}  // namespace

GUEST_IMPORT(RtlInitializeCriticalSection) { InitGuestCriticalSection(At(base, ctx.r3), 0); }

// r4 spin count: its 256ths, at most 255, are stored (never used).
GUEST_IMPORT(RtlInitializeCriticalSectionAndSpinCount) {
  // For example 0x400 stores 4, while 0x12345 shifts to 0x123 (291) and is clamped to 255; the
  // byte cast alone would keep 0x23.
  InitGuestCriticalSection(At(base, ctx.r3),
                           static_cast<uint8_t>(std::min<uint32_t>(GuestArg32(ctx.r4) >> 8, 255)));
  ctx.r3 = 0;
}

GUEST_IMPORT(RtlEnterCriticalSection) {
  EnterGuestCriticalSection(At(base, ctx.r3), GuestSelfWord(base, ctx.r13));
}

GUEST_IMPORT(RtlTryEnterCriticalSection) {
  // r3 carries the section address in and the answer out: 1 when entered or re-entered, 0 when
  // another thread owns it.
  ctx.r3 = TryEnterGuestCriticalSection(At(base, ctx.r3), GuestSelfWord(base, ctx.r13)) ? 1 : 0;
}

// No self word is passed and the owner is not compared, so only the owning thread may call this.
GUEST_IMPORT(RtlLeaveCriticalSection) { LeaveGuestCriticalSection(At(base, ctx.r3)); }

GUEST_IMPORT(KfAcquireSpinLock) {
  AcquireGuestSpinLock(At(base, ctx.r3), GuestSelfWord(base, ctx.r13));
  ctx.r3 = 0;  // the previous interrupt level
}

GUEST_IMPORT(KeAcquireSpinLockAtRaisedIrql) {
  // r3 keeps the lock address here, as this variant answers no previous level.
  AcquireGuestSpinLock(At(base, ctx.r3), GuestSelfWord(base, ctx.r13));
}

GUEST_IMPORT(KfReleaseSpinLock) { ReleaseGuestSpinLock(At(base, ctx.r3)); }
GUEST_IMPORT(KeReleaseSpinLockFromRaisedIrql) { ReleaseGuestSpinLock(At(base, ctx.r3)); }
