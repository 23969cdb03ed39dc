/*
 * Turns the raw slots of the ring into log lines; recording is inline in the header and does no
 * formatting. Print reads the counter and the clocks once, then walks the slots from the oldest,
 * with EventText choosing the words by kind and EventSeconds giving the time. Every time printed
 * is relative to the clock pair taken at static initialisation.
 */
#include "mods/events/sound_event_ring.h"

#include <windows.h>
#include <x86intrin.h>

#include <atomic>
#include <cstdio>

#include "mods/hooks/guest_log_text.h"
#include "runtime/kernel/time/guest_time.h"
#include "runtime/log/log.h"

namespace mods {
namespace {


// Events take the time-stamp counter (a few cycles; the system clock costs a
// call into the system per event) and are printed on the NowNs clock: the
// counter's rate is measured between the start and the printout.
struct ClockPair {
  uint64_t ticks;
  int64_t ns;
};
ClockPair ClockNow() { return {__rdtsc(), NowNs()}; }
const ClockPair g_clock_origin = ClockNow();

// With 3,000,000 ticks in 1,000,000 ns since an origin at 5 s, an event 1,500,000 ticks after the
// origin prints as 5.0005.
double EventSeconds(uint64_t ticks, const ClockPair& now) {
  const uint64_t span = now.ticks - g_clock_origin.ticks;
  const double ns_per_tick = span > 0 ? static_cast<double>(now.ns - g_clock_origin.ns) / static_cast<double>(span) : 0;
  // The signed difference lets an event recorded before the origin was taken come out earlier than
  // it, not as a huge time.
  const double since = static_cast<double>(static_cast<int64_t>(ticks - g_clock_origin.ticks)) * ns_per_tick;
  return (static_cast<double>(g_clock_origin.ns) + since) / 1e9;
}

// The rest of an event's line after "sound event %.4f tid %u: "; false for
// an unknown kind.
bool EventText(const SoundEvent& e, char* out, size_t size) {
  const uint32_t* w = e.w;
  switch (e.kind) {
    case 'R':
      std::snprintf(out, size, "read %X bytes at file offset %X into %08X begins", w[1], w[2], w[0]);
      return true;
    case 'r':
      std::snprintf(out, size, "read into %08X done", w[0]);
      return true;
    case 'A':
      std::snprintf(out, size, "Sound alloc %X -> %08X (lr %08X)", w[0], w[1], w[2]);
      return true;
    case 'B':
      std::snprintf(out, size, "buffer %08X resized to %X (lr %08X)", w[0], w[1], w[2]);
      return true;
    case 'N':
      std::snprintf(out, size, "entry count of %08X -> %u (lr %08X)", w[0], w[1], w[2]);
      return true;
    case 'D':
      std::snprintf(out, size, "inflate %X bytes at %08X into %08X (room %X) begins", w[1], w[0], w[2], w[3]);
      return true;
    case 'E':
      std::snprintf(out, size, "inflate into %08X ends, result %u", w[0], w[1]);
      return true;
    case 'I':
      std::snprintf(out, size, "inflate call: in %08X (%X bytes) out %08X (room %X)", w[0], w[1], w[2], w[3]);
      return true;
    case 'i':
      std::snprintf(out, size, "inflate return %u: in now %08X (%X left) out now %08X", w[3], w[0], w[1], w[2]);
      return true;
    case 'P':
      // The event holds only the name's guest address; the text is read now, at the printout, so
      // it shows what is there at this moment.
      std::snprintf(out, size, "package '%s' setup (index %u, key %08X, count %u)", GuestLogText(w[0]).c_str(), w[1],
                    w[2], w[3]);
      return true;
    case 'T':
      // The fourth word packs two values: the stride above bit 16 and word12 below, so 0x000CBEEF
      // prints as stride 12 and word12 BEEF.
      std::snprintf(out, size, "stream table %08X: data %08X type %u stride %u word12 %04X", w[0], w[1], w[2],
                    w[3] >> 16, w[3] & 0xFFFF);
      return true;
    default:
      return false;
  }
}

}  // namespace

constinit SoundEventRing g_sound_event_ring;

void SoundEventRing::Print() const {
  const uint32_t count = counter_.load(std::memory_order_relaxed);
  // After 300 events this is 44: slots 44 to 255 are printed, then 0 to 43.
  const uint32_t first = count > kSoundEventSlots ? count - kSoundEventSlots : 0;
  const ClockPair now = ClockNow();
  char text[400];
  for (uint32_t i = first; i != count; ++i) {
    // A copy, so the time, the thread and the text of a line all come from one reading of the
    // slot.
    const SoundEvent e = slots_[i % kSoundEventSlots];
    if (!EventText(e, text, sizeof text)) continue;
    Log("sound event %.4f tid %u: %s", EventSeconds(e.ticks, now), e.thread, text);
  }
}

}  // namespace mods
