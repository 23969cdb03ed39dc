// The three XMA worker threads: each passes over every Context again and
// again, giving each enabled one with a valid output ring its turn, and
// waits (1 ms at most) for the work signal when no context wants more; one
// that has just had a turn watches for the signal for a moment first, and
// one whose turn did nothing leaves the next turn to the worker that did.
#pragma once
#include <vector>

#include "audio/xma/xma_context.h"

namespace xma {

constexpr int kXmaWorkers = 3;

// Gives each Context of the snapshot its turn when it is enabled, its lock
// is free and its output is valid. True when one wants another turn at once.
struct XmaPassOutcome {
  bool stepped = false;  // some context had its turn
  bool worked = false;   // in which its ring got blocks or its decoder a packet
  bool busy = false;     // some enabled context's lock was held by another thread
};
bool RunXmaPass(const std::vector<ContextRef>& contexts, XmaPassOutcome* outcome = nullptr);

// A worker's body; the one with `statistics` logs the report every 10 s.
[[noreturn]] void XmaWorkerThread(bool statistics);

}  // namespace xma
