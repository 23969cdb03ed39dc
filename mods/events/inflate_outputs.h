// The latest four large outputs of the game's unpacking, each kept as a host
// copy, and the check that compares them with guest memory now: what has
// been written over since it was unpacked.
#pragma once
#include <cstdint>

namespace mods {

// Takes the next of the four slots (round robin) for [address, address +
// size) and copies its bytes; a range that isn't committed takes no slot.
void KeepInflateOutput(uint32_t address, uint32_t size);
// For each kept output: up to 12 lines of changed ranges (a range goes on
// over equal bytes while a changed one follows within 16), then a summary.
// An output whose memory isn't committed any more is skipped.
void CheckInflateOutputs();

}  // namespace mods
