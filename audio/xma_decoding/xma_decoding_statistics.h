// Counters of the decoding workers, process-wide. The 10-second report
// reads them and sets back to 0 all but the frames decoded and the
// end-of-input ticket.
#pragma once
#include <atomic>
#include <cstdint>

namespace xma {

struct DecodingStatistics {
  std::atomic<uint64_t> frames_decoded{0};  // FFmpeg frames' samples / 512, replays included
  std::atomic<uint32_t> rings_found_empty{0};
  std::atomic<uint32_t> times_out_of_input{0};
  std::atomic<uint32_t> went_on{0};  // resumptions after an end of input
  std::atomic<uint32_t> padded{0};   // silence appended, plus partial blocks filled
  std::atomic<uint32_t> decoders_opened_late{0};
  std::atomic<int64_t> longest_pass_ns{0};
  std::atomic<uint32_t> end_of_input_tickets{0};  // numbers the end-of-input lines
};

DecodingStatistics& XmaDecodingStatistics();

// longest := max(longest, value), for counters several threads update.
void RaiseToAtLeast(std::atomic<int64_t>& longest, int64_t value);

}  // namespace xma
