/*
 * Builds the counters on first use; a failed exchange in the maximum reloads seen, so larger
 * values survive.
 */
#include "audio/xma_decoding/xma_decoding_statistics.h"

namespace xma {

DecodingStatistics& XmaDecodingStatistics() {
  static DecodingStatistics statistics;
  return statistics;
}

void RaiseToAtLeast(std::atomic<int64_t>& longest, int64_t value) {
  int64_t seen = longest.load();
  while (value > seen && !longest.compare_exchange_weak(seen, value)) {
  }
}

}  // namespace xma
