// The statistics the first worker logs every 10 s: the decoding counters,
// the game's waits for a Context's lock, its own mixer's counters and, with
// VOSK_XMALOG set, one line per context.
#pragma once
#include <vector>

#include "audio/xma/xma_context.h"

namespace xma {

// Logs the two report lines (and the per-context ones) and sets the
// counters of the last 10 s back to 0. `contexts` is the pass's snapshot.
void ReportXmaStatistics(const std::vector<ContextRef>& contexts);

}  // namespace xma
