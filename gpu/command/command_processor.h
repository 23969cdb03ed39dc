// The GPU front end's process-wide state, shared by the video imports (which
// set the ring and the interrupt callback from guest threads), the "gpu" and
// "vblank" threads and the command processor. The words the imports set are
// atomics written with exchanges and read without a lock; the fields from
// the frame counter down belong to the "gpu" thread.
#pragma once
#include <atomic>
#include <cstdint>

#include "runtime/memory/recursive_lock.h"

struct CommandProcessor {
  CommandProcessor();

  std::atomic<uint32_t> ring_base{0};          // guest address
  std::atomic<uint32_t> ring_size{0};          // dwords
  std::atomic<uint32_t> read_pointer{0};       // dwords from the ring's start
  std::atomic<uint32_t> writeback_address{0};  // guest address, 0 = off
  std::atomic<uint32_t> interrupt_callback{0}; // guest function, 0 = none
  std::atomic<uint32_t> interrupt_context{0};  // passed in r4
  RecursiveLock interrupt_mutex;               // held for each callback

  bool pm4_log = false;  // VOSK_PM4LOG exists
  std::atomic<uint32_t> frame_counter{0};
  std::atomic<uint32_t> constant_changes[2] = {};  // 0x4000-0x43FF, 0x4400-0x47FF
  uint64_t bin_mask = ~0ull;
  uint64_t bin_select = ~0ull;
  std::atomic<uint32_t> last_unmapped{0xFFFFFFFFu};
  bool first_seen[128] = {};
  int32_t bad_header_count = 0;
  int32_t pm4_log_lines = 0;
};

// The one command processor, made on first use and kept to process exit.
// Inline: register writes reach it on every constant update.
inline CommandProcessor& TheCommandProcessor() {
  static CommandProcessor* const cp = new CommandProcessor();
  return *cp;
}

// Puts the fields from the frame counter down back to their start values
// (the ring and callback words stay). For tests that need a fresh command
// processor in a process that has run others.
void ResetCommandProcessorForTests();

// The ring read pointer publication: register 0x1C4 and, when set, the
// write-back word, both big-endian.
void PublishReadPointer(uint32_t read_pointer);
