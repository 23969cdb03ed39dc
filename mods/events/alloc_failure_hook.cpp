// When the game reports a failed allocation: the report's words, the
// manager's heaps and their descriptors, the event ring, the inflate-output
// check and the counted stream table, then the game's own body.
#include <algorithm>
#include <cstdio>
#include <string>

#include "mods/events/inflate_outputs.h"
#include "mods/events/sound_event_ring.h"
#include "mods/events/stream_table_hook.h"
#include "mods/hooks/guest_log_text.h"
#include "mods/hooks/guest_peek.h"
#include "mods/hooks/hook_registers.h"
#include "runtime/binding/call_original.h"
#include "runtime/binding/guest_hook.h"
#include "runtime/log/log.h"

namespace {

constexpr uint32_t kNameOffset = 480;
constexpr uint32_t kLowestName = 0x10000 + kNameOffset;  // the manager itself above 0x10000
constexpr uint32_t kMaxHeaps = 8;
constexpr uint32_t kHeapWords = 24, kDescriptorWords = 10, kTableWords = 16;

// `count` words from `address`, each " %08X"; words that can't be read print 0.
std::string Words(uint32_t address, uint32_t count) {
  std::string text;
  char word[16];
  for (uint32_t i = 0; i < count; ++i) {
    std::snprintf(word, sizeof word, " %08X", address == 0 ? 0u : mods::PeekGuestWord(address + 4 * i));
    text += word;
  }
  return text;
}

void ReportManager(uint32_t name) {
  const uint32_t manager = name - kNameOffset;
  const uint32_t count = mods::PeekGuestWord(manager + 12);
  Log("alloc: '%s' manager %08X has %u heaps", mods::GuestLogText(name).c_str(), manager, count);
  for (uint32_t i = 0; i < std::min(count, kMaxHeaps); ++i) {
    const uint32_t heap = mods::PeekGuestWord(manager + 16 + 4 * i);
    Log("alloc:   heap %u at %08X:%s | desc:%s", i, heap, Words(heap, kHeapWords).c_str(),
        Words(manager + 56 + 40 * i, kDescriptorWords).c_str());
  }
}

}  // namespace

GUEST_HOOK(AllocFailureHook, 0x82CF0C78) {
  const uint32_t report = mods::HookArg(ctx, 3);
  uint32_t w[3];
  for (int i = 0; i < 3; ++i) w[i] = mods::PeekGuestWord(report + 4 * i);
  Log("game: allocation failure report: %08X %08X %08X (as text: '%s' / '%s' / '%s'), lr %08X", w[0], w[1], w[2],
      mods::GuestLogText(w[0]).c_str(), mods::GuestLogText(w[1]).c_str(), mods::GuestLogText(w[2]).c_str(),
      mods::HookLr(ctx));
  if (w[0] >= kLowestName) ReportManager(w[0]);
  mods::PrintSoundEvents();
  mods::CheckInflateOutputs();
  if (const uint32_t table = mods::CountedStreamTable()) {
    Log("alloc: counted stream table %08X now:%s", table, Words(table, kTableWords).c_str());
  }
  CallOriginal<65>(ctx, base);
}
