// The wait packet (wait for a register or memory value) and the statistics
// of waits (VOSK_PROFILE).
#pragma once
#include <cstdint>

struct WaitRecord {
  int64_t start_ns;
  uint32_t polled;     // register index or memory address, as the packet gave it
  uint32_t reference;
  bool counted;
};

// Compare functions 0-7 of the wait and conditional-write packets.
bool GpuCompare(uint32_t function, uint32_t value, uint32_t reference);

// b: the packet's body words (at least 5): function and memory flag, polled
// register or address, reference, mask.
void ExecuteWaitPacket(const uint32_t* b);

void RegisterWaitStats(const WaitRecord& record);

// Polls after which a wait gives up; 0 (the default) waits for ever, as the
// stream asks. For the fuzz target, whose streams may wait on a value that
// nothing will ever write.
void SetWaitPollLimitForTests(uint64_t polls);
