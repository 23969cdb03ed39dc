// The hooks that only add events to the ring around the game's own body:
// buffer resizes, entry counts, unpacking (and the unpacking calls, whose
// large outputs are kept for the inflate-output check) and large sound
// allocations.
#include <cstring>

#include "mods/events/inflate_outputs.h"
#include "mods/events/sound_event_ring.h"
#include "mods/events/write_watch.h"
#include "mods/hooks/guest_peek.h"
#include "mods/hooks/hook_registers.h"
#include "runtime/binding/call_original.h"
#include "runtime/binding/guest_hook.h"

namespace {

constexpr uint32_t kLargeSoundAlloc = 0x40000;
constexpr uint32_t kManagerNameOffset = 480;
constexpr uint32_t kKeptOutputMin = 0x40000;
constexpr uint32_t kKeptOutputMax = 0x200000;

// The unpacking state: bytes left in and room out, the next input and output
// addresses, and the record whose +20 holds the whole output's size.
struct InflateStream {
  uint32_t in_left, out_room, next_in, next_out, totals;
  explicit InflateStream(uint32_t s)
      : in_left(mods::PeekGuestWord(s + 16)), out_room(mods::PeekGuestWord(s + 20)),
        next_in(mods::PeekGuestWord(s + 32)), next_out(mods::PeekGuestWord(s + 36)),
        totals(mods::PeekGuestWord(s + 40)) {}
};

}  // namespace

GUEST_HOOK(BufferResizeTraceHook, 0x822F70A0) {
  mods::RecordSoundEvent('B', mods::HookArg(ctx, 3), mods::HookArg(ctx, 5), mods::HookLr(ctx));
  CallOriginal<5>(ctx, base);
}

GUEST_HOOK(EntryCountTraceHook, 0x8252E528) {
  const uint32_t object = mods::HookArg(ctx, 3), lr = mods::HookLr(ctx);
  CallOriginal<22>(ctx, base);
  mods::RecordSoundEvent('N', object, static_cast<uint32_t>(ctx.r3), lr);
}

GUEST_HOOK(InflateTraceHook, 0x82535F68) {
  const uint32_t destination = mods::HookArg(ctx, 5);
  mods::RecordSoundEvent('D', mods::HookArg(ctx, 3), mods::HookArg(ctx, 4), destination, mods::HookArg(ctx, 6));
  CallOriginal<23>(ctx, base);
  mods::RecordSoundEvent('E', destination, static_cast<uint32_t>(ctx.r3));
}

GUEST_HOOK(SoundAllocTraceHook, 0x82CF1618) {
  const uint32_t manager = mods::HookArg(ctx, 3), size = mods::HookArg(ctx, 4), lr = mods::HookLr(ctx);
  CallOriginal<66>(ctx, base);
  char name[4];
  if (size >= kLargeSoundAlloc && mods::PeekGuestBytes(manager + kManagerNameOffset, name, 4) &&
      std::memcmp(name, "Soun", 4) == 0) {
    mods::RecordSoundEvent('A', size, static_cast<uint32_t>(ctx.r3), lr);
  }
}

GUEST_HOOK(InflateCallTraceHook, 0x8316C200) {
  const uint32_t stream = mods::HookArg(ctx, 3);
  const InflateStream before(stream);
  mods::RecordSoundEvent('I', before.next_in, before.in_left, before.next_out, before.out_room);
  CallOriginal<76>(ctx, base);
  const uint32_t result = static_cast<uint32_t>(ctx.r3);
  const InflateStream after(stream);
  mods::RecordSoundEvent('i', after.next_in, after.in_left, after.next_out, result);
  if (after.totals == 0 || result != 1) return;
  const uint32_t total = mods::PeekGuestWord(after.totals + 20);
  if (total < kKeptOutputMin || total > kKeptOutputMax) return;
  mods::KeepInflateOutput(after.next_out - total, total);
  mods::WatchInflateOutput(after.next_out - total, total);
}
