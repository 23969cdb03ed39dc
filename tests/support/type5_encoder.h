// Writes type-5 streams (the TERF library's compression) for tests, apart
// from the launcher's decoder: blocks of 285 + 30 four-bit code lengths,
// canonical codes of their own, literals, lengths and distances found by a
// plain match search, and switches that damage the stream.
#pragma once
#include <cstddef>
#include <string>

namespace testkit {

enum class Type5Damage {
  kNone,
  kAllLengthsZero,     // the first block gives every symbol length 0
  kDistancePastStart,  // the first symbol copies from before the output
  kFirstBitOne,        // the stream starts with the stop bit
  kCutShort,           // only the first half of the stream is kept
  kRunsOut,            // a block that never ends: the input runs out
  kSymbolWithoutCode,  // the first symbol's bits match no code
};

struct Type5Options {
  size_t block_size = 16384;  // input bytes per block
  size_t window = 32768;      // how far back matches may reach
  bool matches = true;
  bool stop_bit = false;      // a 1 bit after the last block
  Type5Damage damage = Type5Damage::kNone;
};

std::string Type5Stream(const std::string& data, const Type5Options& options = {});

// A stream of one block whose only symbols are 'A' and then a length
// symbol with its extra bits and distance 1: the copy of `length` bytes.
std::string Type5RunStream(unsigned length_symbol, unsigned extra_bits, unsigned extra_value);

}  // namespace testkit
