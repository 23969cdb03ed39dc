// The ring of the latest 256 game events (file reads, large sound
// allocations, unpacking calls, package setups, stream tables), printed when
// the game runs out of memory or sets up the coach-help package. Writers on
// any thread take a slot with one atomic increment of the counter and fill
// it with plain stores; nothing else is synchronised, so a line printed
// while its slot is rewritten may mix two events (a diagnostic accepts that).
#pragma once
#include <x86intrin.h>

#include <atomic>
#include <cstdint>

namespace mods {

struct SoundEvent {
  uint64_t ticks;    // the processor's time-stamp counter when written (printed on the NowNs clock)
  uint32_t thread;   // host thread id of the writer
  uint8_t kind;      // 'R', 'r', 'A', 'B', 'N', 'D', 'E', 'I', 'i', 'P', 'T'
  uint8_t unused[3];
  uint32_t w[4];     // the kind's words, 0 where unused
};
static_assert(sizeof(SoundEvent) == 32);

constexpr uint32_t kSoundEventSlots = 256;

class SoundEventRing {
 public:
  // Inline: the guest file read records two events per read, and a call
  // layer costs about as much as the slot's stores.
  [[gnu::always_inline]] void Record(uint8_t kind, uint32_t w0, uint32_t w1, uint32_t w2, uint32_t w3) {
    // The time-stamp counter, not NowNs (a call into the system per event);
    // Print converts it to the NowNs clock.
    const uint64_t ticks = __rdtsc();
    SoundEvent& s = slots_[counter_.fetch_add(1, std::memory_order_relaxed) % kSoundEventSlots];
    // Four 8-byte stores, the unused bytes zero within them; nothing of the
    // slot is written twice.
    Store8(&s.ticks, ticks);
    Store8(&s.thread, CurrentThreadId() | uint64_t{kind} << 32);
    Store8(&s.w[0], w0 | uint64_t{w1} << 32);
    Store8(&s.w[2], w2 | uint64_t{w3} << 32);
  }
  // Writes one line for each of the latest (at most 256) events, oldest
  // first; slots of an unknown kind are skipped.
  void Print() const;
  // Events ever recorded (the counter; it never resets).
  uint32_t count() const { return counter_.load(std::memory_order_relaxed); }

 private:
  // GetCurrentThreadId without the call: the thread's id in its TEB
  // (ClientId.UniqueThread, offset 0x48 on x64).
  static uint32_t CurrentThreadId() {
    uint32_t id;
    asm("movl %%gs:0x48, %0" : "=r"(id));
    return id;
  }
  static void Store8(void* at, uint64_t v) { __builtin_memcpy(at, &v, sizeof v); }

  alignas(64) SoundEvent slots_[kSoundEventSlots] = {};
  std::atomic<uint32_t> counter_{0};
};

// The process-wide ring (constant-initialised: usable from any static
// initialiser), and the ways the hooks use it.
extern constinit SoundEventRing g_sound_event_ring;
inline SoundEventRing& TheSoundEventRing() { return g_sound_event_ring; }
inline void RecordSoundEvent(uint8_t kind, uint32_t w0, uint32_t w1 = 0, uint32_t w2 = 0, uint32_t w3 = 0) {
  TheSoundEventRing().Record(kind, w0, w1, w2, w3);
}
inline void PrintSoundEvents() { TheSoundEventRing().Print(); }

}  // namespace mods
