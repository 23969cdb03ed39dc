// The ring of the latest 256 game events (file reads, large sound
// allocations, unpacking calls, package setups, stream tables), printed when
// the game runs out of memory or sets up the coach-help package. Writers on
// any thread take a slot with one atomic increment of the counter and fill
// it with plain stores; nothing else is synchronised, so a line printed
// while its slot is rewritten may mix two events (a diagnostic accepts that).
#pragma once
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
  void Record(uint8_t kind, uint32_t w0, uint32_t w1, uint32_t w2, uint32_t w3);
  // Writes one line for each of the latest (at most 256) events, oldest
  // first; slots of an unknown kind are skipped.
  void Print() const;
  // Events ever recorded (the counter; it never resets).
  uint32_t count() const { return counter_.load(std::memory_order_relaxed); }

 private:
  SoundEvent slots_[kSoundEventSlots] = {};
  std::atomic<uint32_t> counter_{0};
};

// The process-wide ring, and the ways the hooks use it.
SoundEventRing& TheSoundEventRing();
inline void RecordSoundEvent(uint8_t kind, uint32_t w0, uint32_t w1 = 0, uint32_t w2 = 0, uint32_t w3 = 0) {
  TheSoundEventRing().Record(kind, w0, w1, w2, w3);
}
inline void PrintSoundEvents() { TheSoundEventRing().Print(); }

}  // namespace mods
