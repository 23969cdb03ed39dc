// VOSK_TDBLOG traces of the game's database functions that take a tag
// first: one line each after the game's body, and an enter and a return
// line around 0x830E0950.
#include "mods/hooks/guest_log_text.h"
#include "mods/hooks/guest_peek.h"
#include "mods/hooks/hook_registers.h"
#include "mods/hooks/mod_switches.h"
#include "runtime/binding/call_original.h"
#include "runtime/binding/guest_hook.h"
#include "runtime/log/log.h"

namespace {

bool TdbLogOn() { return mods::ModSwitchOn(mods::ModSwitch::kTdbLog); }

// The registers on entry are saved, the body runs, the line follows it.
template <int N>
void TraceOneLine(PPCContext& ctx, uint8_t* base, uint32_t function) {
  if (!TdbLogOn()) return CallOriginal<N>(ctx, base);
  const uint32_t r3 = mods::HookArg(ctx, 3), r4 = mods::HookArg(ctx, 4), r5 = mods::HookArg(ctx, 5),
                 r6 = mods::HookArg(ctx, 6), lr = mods::HookLr(ctx);
  CallOriginal<N>(ctx, base);
  Log("tdbfn: sub_%08X(%08X '%s', %08X, %08X, %08X) -> %08X, lr %08X", function, r3,
      mods::TagText(r3).c_str(), r4, r5, r6, static_cast<uint32_t>(ctx.r3), lr);
}

}  // namespace

GUEST_HOOK(TdbTraceHook362, 0x829D1A28) { TraceOneLine<52>(ctx, base, 0x829D1A28); }
GUEST_HOOK(TdbTraceHook363, 0x829D2100) { TraceOneLine<54>(ctx, base, 0x829D2100); }
GUEST_HOOK(TdbTraceHook364, 0x829D9050) { TraceOneLine<55>(ctx, base, 0x829D9050); }
GUEST_HOOK(TdbTraceHook365, 0x829D97B8) { TraceOneLine<56>(ctx, base, 0x829D97B8); }
GUEST_HOOK(TdbTraceHook366, 0x829D9810) { TraceOneLine<57>(ctx, base, 0x829D9810); }

GUEST_HOOK(TdbTraceHook383, 0x830E0950) {
  if (!TdbLogOn()) return CallOriginal<74>(ctx, base);
  const uint32_t r3 = mods::HookArg(ctx, 3), r4 = mods::HookArg(ctx, 4), r5 = mods::HookArg(ctx, 5);
  // The object's first word (its table of functions) and the caller's own
  // return address, two frames up; unreadable words print as 0.
  const uint32_t vt = r5 >= 0x10000 ? mods::PeekGuestWord(r5) : 0;
  const uint32_t caller_lr = mods::PeekGuestWord(mods::PeekGuestWord(mods::HookSp(ctx)) - 8);
  Log("tdbfn: sub_830E0950 enter(%08X '%s', %08X '%s', %08X vt %08X, %08X, %08X) lr %08X, caller lr %08X",
      r3, mods::TagText(r3).c_str(), r4, mods::TagText(r4).c_str(), r5, vt, mods::HookArg(ctx, 6),
      mods::HookArg(ctx, 7), mods::HookLr(ctx), caller_lr);
  CallOriginal<74>(ctx, base);
  Log("tdbfn: sub_830E0950 -> %08X", static_cast<uint32_t>(ctx.r3));
}
