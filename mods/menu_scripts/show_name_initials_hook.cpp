// ShowNameInitialsHook: the close callback of the keyboard that our settings
// page script opens for the Custom Initial. The game's function runs it
// with the callback's name at r6; for "ShowNameInitials" the typed text goes
// to the game's setter of the Show Name item, and the keyboard's owner is
// told that it closed. Other callbacks are the game's own.
#include <cstring>
#include <string>

#include "mods/hooks/context_copy.h"
#include "mods/hooks/guest_peek.h"
#include "mods/hooks/guest_text.h"
#include "mods/hooks/hook_registers.h"
#include "mods/menu_scripts/host_scripts.h"
#include "runtime/binding/call_original.h"
#include "runtime/binding/guest_hook.h"
#include "runtime/kernel/threads/guest_call.h"
#include "runtime/memory/guest_memory.h"

namespace {

constexpr uint32_t kRecordOffset = 52, kRecordTypedFlag = 796;
constexpr uint32_t kShowNameSetter = 0x825E0198;
constexpr uint32_t kKeyboardDone = 3;
constexpr uint32_t kTextBytes = 256, kResultBytes = 16, kTextMax = 255;
// Below the hook's frame: the text buffer T at frame - 0x200 and the result
// area R just below it; the guest calls run on a copy whose stack starts
// below both (GuestCall's callee frame lies another 256 bytes lower).
constexpr uint32_t kTextBelowFrame = 0x200, kCallReserve = 0x300;
constexpr uint32_t kCalleeStackBelowCopy = 256;

// Entry i of a guest object's function table (its first word addresses it).
uint32_t TableEntry(uint32_t object, uint32_t i) {
  const uint32_t table = mods::PeekGuestWord(object);
  return table ? mods::PeekGuestWord(table + 4 * i) : 0;
}

}  // namespace

GUEST_HOOK(ShowNameInitialsHook, 0x82269DD0) {
  std::string name;
  if (!mods::ReadGuestText(mods::HookArg(ctx, 6), 32, name) || name != "ShowNameInitials") {
    return CallOriginal<3>(ctx, base);
  }
  const uint32_t record = mods::PeekGuestWord(mods::HookArg(ctx, 3) + kRecordOffset);
  const uint32_t owner = mods::HookArg(ctx, 4), keyboard = mods::HookArg(ctx, 5);
  const uint32_t frame = mods::AlignedFrame(ctx);
  const uint32_t text = frame - kTextBelowFrame, result = text - kResultBytes;
  const uint32_t lowest = frame - kCallReserve - kCalleeStackBelowCopy;
  if (frame < kCallReserve + kCalleeStackBelowCopy || !GuestRangeCommitted(lowest, frame - lowest)) {
    return CallOriginal<3>(ctx, base);
  }
  alignas(64) PPCContext copy;
  mods::CopyContextBelow(ctx, kCallReserve, copy);
  std::memset(GuestToHost(result), 0, kResultBytes + kTextBytes);
  if (const uint32_t done = TableEntry(keyboard, 1); done != 0 && static_cast<uint32_t>(GuestCall(copy, done, {keyboard})) == kKeyboardDone) {
    if (const uint32_t read = TableEntry(keyboard, 5)) GuestCall(copy, read, {keyboard, text, kTextMax});
    GuestToHost(text)[kTextMax] = 0;
    if (record != 0) {
      GuestCall(copy, kShowNameSetter, {record, mods::kShowNameItem, text, result});
      if (GuestRangeCommitted(record + kRecordTypedFlag, 1)) GuestToHost(record + kRecordTypedFlag)[0] = 1;
    }
  }
  if (const uint32_t closed = TableEntry(owner, 1)) GuestCall(copy, closed, {owner, 0});
}
