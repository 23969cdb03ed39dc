/*
 * Carries out the guest's indirect calls by turning a guest address into a host function.
 * VoskCallIndirect looks in the function tables of the loaded modules first, then tries the host
 * thunks, and traps if neither knows the target. Tracing is decided once, at the first call that
 * finds a function.
 */
#include "runtime/call_indirect.h"

#include "runtime/guest_call_trace.h"
#include "runtime/guest_module.h"
#include "runtime/log.h"

// Returns null for an unaligned address or one outside every loaded module. The entry itself may
// also be null, so callers must test the result.
PPCFunc* FindGuestFunctionIn(const uint8_t* base, uint32_t a) {
  if (a & 3) return nullptr;
  for (const GuestModule& m : GuestModules()) {
    // Unsigned on purpose: an address below code_base wraps to a large offset, so the one
    // comparison with code_size normally covers both ends.
    const uint32_t offset = a - m.code_base;
    if (offset < m.code_size && m.loaded.load(std::memory_order_acquire)) {
      PPCFunc* f;
      __builtin_memcpy(&f, base + m.FunctionTable() + uint64_t{offset} * 2, sizeof(f));
      return f;
    }
  }
  return nullptr;
}

namespace {
[[noreturn, gnu::noinline, gnu::cold]] void BadIndirectCall(PPCContext& ctx, uint32_t target) {
  Log("indirect call to %08X (lr %08llX): no recompiled function there", target,
      static_cast<unsigned long long>(ctx.lr));
  RecordEvent("bad indirect call", target, static_cast<uint32_t>(ctx.lr));
  __builtin_trap();  // illegal instruction; the crash report follows
}

[[gnu::noinline]] void TracedCall(PPCContext& ctx, uint8_t* base, uint32_t target, PPCFunc* f,
                                  const std::vector<TraceLrRange>& ranges) {
  // lr, r3 and r4 are read before the call because f may change them in ctx; the r3 logged after
  // it is the result.
  const uint32_t lr = static_cast<uint32_t>(ctx.lr);
  for (const TraceLrRange& r : ranges) {
    if (r.low <= lr && lr <= r.high) {
      const uint32_t r3 = static_cast<uint32_t>(ctx.r3);
      const uint32_t r4 = static_cast<uint32_t>(ctx.r4);
      f(ctx, base);
      Log("tracelr %08X: %08X(%08X, %08X) -> %08X", lr, target, r3, r4,
          static_cast<uint32_t>(ctx.r3));
      // Leaves after the first matching range, so overlapping ranges neither log nor run the call
      // twice.
      return;
    }
  }
  f(ctx, base);
}
}  // namespace

void VoskCallIndirect(PPCContext& ctx, uint8_t* base, uint32_t target) {
  PPCFunc* f = FindGuestFunctionIn(base, target);
  if (f) [[likely]] {
    RecordEvent("indirect call", target, static_cast<uint32_t>(ctx.lr));
    static const uint32_t trace_address = TraceAddress();
    // Only reports the call; the function itself still runs below.
    if (target == trace_address) [[unlikely]] TraceCall(ctx, base, target);
    static const std::vector<TraceLrRange>* const trace_lr = TraceLrRanges();
    if (trace_lr) [[unlikely]] return TracedCall(ctx, base, target, f, *trace_lr);
    return f(ctx, base);
  }
  if (CallHostThunk(ctx, base, target)) return;
  BadIndirectCall(ctx, target);
}
