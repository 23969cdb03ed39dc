// The stream tables that the package setup (0x8253E708 .. 0x8253EFFF) gets:
// an event for each, reached from the answer through three links.
#include "mods/events/stream_table_hook.h"

#include <atomic>

#include "mods/events/sound_event_ring.h"
#include "mods/hooks/guest_peek.h"
#include "mods/hooks/hook_registers.h"
#include "runtime/binding/call_original.h"
#include "runtime/binding/guest_hook.h"

namespace {

// Both ends are inclusive and are compared with the return address of the call, so the counting
// call at 0x8253E918 falls inside.
constexpr uint32_t kSetupFirst = 0x8253E708, kSetupLast = 0x8253EFFF;
constexpr uint32_t kCountingCall = 0x8253E918;
constexpr uint32_t kLinks[] = {4, 0x20C, 0x128};

std::atomic<uint32_t> g_counted_table{0};

// Follows word at answer + 4, then + 0x20C, then + 0x128, and gives 0 as soon as one link is 0.
uint32_t TableOf(uint32_t answer) {
  uint32_t at = answer;
  for (uint32_t link : kLinks) {
    at = mods::PeekGuestWord(at + link);
    if (at == 0) return 0;
  }
  return at;
}

}  // namespace

namespace mods {
uint32_t CountedStreamTable() { return g_counted_table.load(std::memory_order_relaxed); }
}  // namespace mods

GUEST_HOOK(StreamTableTraceHook, 0x82771290) {
  // Taken before the original runs, since guest calls made inside it set the link register anew.
  const uint32_t lr = mods::HookLr(ctx);
  CallOriginal<47>(ctx, base);
  if (lr < kSetupFirst || lr > kSetupLast) return;
  const uint32_t table = TableOf(static_cast<uint32_t>(ctx.r3));
  if (table != 0) {
    uint8_t stride = 0;
    mods::PeekGuestBytes(table + 44, &stride, 1);
    // Cut to 16 bits so that it can't run into the stride stored above it.
    const uint32_t word12 = mods::PeekGuestWord(table + 12) & 0xFFFF;
    mods::RecordSoundEvent('T', table, mods::PeekGuestWord(table + 8), mods::PeekGuestWord(table + 40),
                           uint32_t{stride} << 16 | word12);
  }
  // Stores 0 too when the links lead nowhere, so the value always belongs to the latest counting
  // call.
  if (lr == kCountingCall) g_counted_table.store(table, std::memory_order_relaxed);
}
