#include "runtime/binding/call_indirect.h"

#include "runtime/binding/guest_call_trace.h"
#include "runtime/image/guest_module.h"
#include "runtime/log/log.h"

namespace {
// The build's module records, taken once at start-up (the table is a
// constant of the build): read through the extern declaration, each call
// would pay two dependent loads for the pointer and two for the count.
GuestModule* const g_modules = g_guest_modules;
const size_t g_module_count = g_guest_module_count;

[[gnu::always_inline]] inline PPCFunc* TableEntry(const uint8_t* base, const GuestModule& m,
                                                  uint32_t offset) {
  PPCFunc* f;
  __builtin_memcpy(&f, base + m.FunctionTable() + uint64_t{offset} * 2, sizeof(f));
  return f;
}

// The main module, which nearly every call lands in, is tried first on its
// own. Its range and table (constants of the build) sit together in one
// line, so the common path reaches each with one load (RIP-relative); only
// its loaded flag is read from its record. No modules (a program without the
// game's tables): an empty range. The range test below needs a code base
// that is a multiple of 4; otherwise the main module is left to the loop.
struct alignas(64) MainModuleRange {
  uint32_t code_base;
  uint32_t code_words;      // the code range's size in 4-byte steps, rounded up
  uint32_t function_table;  // guest address, see GuestModule::FunctionTable
  const std::atomic<bool>* loaded;
};
const std::atomic<bool> g_never_loaded{false};
MainModuleRange MainRangeOf(GuestModule* modules, size_t count) {
  if (count == 0 || (modules[0].code_base & 3) != 0) return {0, 0, 0, &g_never_loaded};
  const GuestModule& m = modules[0];
  return {m.code_base, static_cast<uint32_t>((uint64_t{m.code_size} + 3) / 4), m.FunctionTable(), &m.loaded};
}
const MainModuleRange g_main = MainRangeOf(g_modules, g_module_count);
const size_t g_loop_start = g_main.code_words != 0 ? 1 : 0;

[[gnu::noinline]] PPCFunc* LookupOtherModules(const uint8_t* base, uint32_t a) {
  for (size_t i = g_loop_start; i < g_module_count; ++i) {
    const GuestModule& m = g_modules[i];
    const uint32_t offset = a - m.code_base;
    if (offset < m.code_size && m.loaded.load(std::memory_order_acquire)) return TableEntry(base, m, offset);
  }
  return nullptr;
}

// Whether a lies in the loaded main module, and its step there. The offset
// rotated right by 2 moves a misaligned address's low bits to the top, so
// one comparison tests alignment and range. The common path falls through
// both branches.
[[gnu::always_inline]] inline bool InMain(uint32_t a, uint32_t& step) {
  const uint32_t offset = a - g_main.code_base;
  step = offset >> 2 | offset << 30;
  if (step >= g_main.code_words) [[unlikely]] return false;
  if (!g_main.loaded->load(std::memory_order_acquire)) [[unlikely]] return false;
  return true;
}
// Each 4-byte step of the code has an 8-byte entry.
[[gnu::always_inline]] inline PPCFunc* MainEntry(const uint8_t* base, uint32_t step) {
  PPCFunc* f;
  __builtin_memcpy(&f, base + g_main.function_table + uint64_t{step} * 8, sizeof(f));
  return f;
}

[[gnu::always_inline]] inline PPCFunc* Lookup(const uint8_t* base, uint32_t a) {
  uint32_t step;
  if (InMain(a, step)) [[likely]] return MainEntry(base, step);
  if (a & 3) [[unlikely]] return nullptr;
  return LookupOtherModules(base, a);
}
}  // namespace

PPCFunc* FindGuestFunctionIn(const uint8_t* base, uint32_t a) { return Lookup(base, a); }

namespace {
[[noreturn, gnu::noinline, gnu::cold]] void BadIndirectCall(PPCContext& ctx, uint32_t target) {
  Log("indirect call to %08X (lr %08llX): no recompiled function there", target,
      static_cast<unsigned long long>(ctx.lr));
  RecordEvent("bad indirect call", target, static_cast<uint32_t>(ctx.lr));
  __builtin_trap();  // illegal instruction; the crash report follows
}

// The trace switches, read once when the program starts (the environment is
// the process's own from then on); one flag keeps the untraced path short.
const uint32_t g_trace_address = TraceAddress();
const std::vector<TraceLrRange>* const g_trace_lr = TraceLrRanges();
const bool g_tracing = g_trace_address != 0 || g_trace_lr != nullptr;

[[gnu::noinline]] void TracedCall(PPCContext& ctx, uint8_t* base, uint32_t target, PPCFunc* f) {
  if (target == g_trace_address) TraceCall(ctx, base, target);
  if (g_trace_lr) {
    const uint32_t lr = static_cast<uint32_t>(ctx.lr);
    for (const TraceLrRange& r : *g_trace_lr) {
      if (r.low <= lr && lr <= r.high) {
        const uint32_t r3 = static_cast<uint32_t>(ctx.r3);
        const uint32_t r4 = static_cast<uint32_t>(ctx.r4);
        f(ctx, base);
        Log("tracelr %08X: %08X(%08X, %08X) -> %08X", lr, target, r3, r4,
            static_cast<uint32_t>(ctx.r3));
        return;
      }
    }
  }
  f(ctx, base);
}

// The event for a thread without a fast ring yet, and the traced calls.
[[gnu::noinline]] void SlowCall(PPCContext& ctx, uint8_t* base, uint32_t target, PPCFunc* f) {
  RecordEvent("indirect call", target, static_cast<uint32_t>(ctx.lr));
  if (g_tracing) return TracedCall(ctx, base, target, f);
  return f(ctx, base);
}

[[gnu::noinline]] void NotRecompiled(PPCContext& ctx, uint8_t* base, uint32_t target) {
  if (CallHostThunk(ctx, base, target)) return;
  BadIndirectCall(ctx, target);
}

// Where each thread's ring sits in its TEB, 0 when every call takes the slow
// path: tracing is on, or the ring's slot is beyond the TEB's 64. The slot is
// taken before any default-priority static initialiser runs (log.cpp).
const uint64_t g_fast_ring_offset = g_tracing ? 0 : EventRingTebOffset();

[[gnu::always_inline]] inline void CallFound(PPCContext& ctx, uint8_t* base, uint32_t target, PPCFunc* f) {
  const uint64_t at = g_fast_ring_offset;
  if (at == 0) [[unlikely]] return SlowCall(ctx, base, target, f);
  EventRing* ring = EventRingAtTebOffset(at);
  if (!ring) [[unlikely]] return SlowCall(ctx, base, target, f);
  // RecordEventIn's stores, the counter's first: its register is free then,
  // so the common path needs no saved register and no stack frame.
  const uint32_t n = ring->counter;
  ring->counter = n + 1;
  ring->entries[n % 32] = {"indirect call", target, static_cast<uint32_t>(ctx.lr)};
  return f(ctx, base);
}

// A target outside the main module (or the main module not loaded, or an
// unaligned address): the other modules, then the host's thunks.
[[gnu::noinline]] void CallOutsideMain(PPCContext& ctx, uint8_t* base, uint32_t target) {
  PPCFunc* f = (target & 3) ? nullptr : LookupOtherModules(base, target);
  if (!f) return NotRecompiled(ctx, base, target);
  return CallFound(ctx, base, target, f);
}
}  // namespace

// The common path (a function of the main module) calls nothing before the
// body, so it needs no stack frame and ends in a jump to the body; every
// other case is a jump to a function of its own.
void VoskCallIndirect(PPCContext& ctx, uint8_t* base, uint32_t target) {
  uint32_t step;
  if (!InMain(target, step)) [[unlikely]] return CallOutsideMain(ctx, base, target);
  PPCFunc* f = MainEntry(base, step);
  if (!f) [[unlikely]] return NotRecompiled(ctx, base, target);
  return CallFound(ctx, base, target, f);
}
