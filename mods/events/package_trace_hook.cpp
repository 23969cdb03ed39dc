// Package setups go into the ring; with VOSK_SOUNDEVENTS the setup of the
// coach-help package prints the ring and checks the kept inflate outputs.
#include "mods/events/inflate_outputs.h"
#include "mods/events/sound_event_ring.h"
#include "mods/hooks/guest_log_text.h"
#include "mods/hooks/hook_registers.h"
#include "mods/hooks/mod_switches.h"
#include "runtime/binding/call_original.h"
#include "runtime/binding/guest_hook.h"

GUEST_HOOK(PackageTraceHook, 0x8253E708) {
  const uint32_t name = mods::HookArg(ctx, 4);
  mods::RecordSoundEvent('P', name, mods::HookArg(ctx, 5), mods::HookArg(ctx, 6), mods::HookArg(ctx, 7));
  CallOriginal<24>(ctx, base);
  if (!mods::ModSwitchOn(mods::ModSwitch::kSoundEvents) || mods::GuestLogText(name) != "coachhelp") return;
  mods::PrintSoundEvents();
  mods::CheckInflateOutputs();
}
