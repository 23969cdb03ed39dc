// Deferred procedure calls: KeInsertQueueDpc queues a run of the KDPC's
// routine; the "dpc" thread runs them one at a time, oldest first, each on a
// fresh context at the same stack start.
#pragma once
#include <cstdint>

struct DpcEntry {
  uint32_t kdpc;
  uint32_t routine;
  uint32_t context;
  uint32_t argument1;
  uint32_t argument2;
};
static_assert(sizeof(DpcEntry) == 20);

// Starts the "dpc" thread on the first call, appends the entry under
// KernelMutex and wakes the thread. Throws std::system_error when the
// thread can't be started.
void QueueDpc(const DpcEntry& entry);
