/*
 * Turns code lengths into a lookup table in three passes: count the lengths, derive the first code
 * of each length, then spread the symbols over the indexes that start with their codes.
 */
#include "launcher/addons/ps2_logos/huffman_table.h"

#include <algorithm>

#include "launcher/addons/archive/addons_error.h"

namespace addons {

HuffmanTable BuildHuffmanTable(const std::vector<uint8_t>& lengths) {
  uint32_t count[kMaxCodeLength + 1] = {};
  // Starting at 1 gives a table of two empty entries when no symbol has a code.
  uint8_t longest = 1;
  for (uint8_t length : lengths) {
    if (length > kMaxCodeLength) Fail("it is damaged");
    ++count[length];
    longest = std::max(longest, length);
  }
  uint64_t next[kMaxCodeLength + 2] = {};
  for (unsigned length = 1; length <= kMaxCodeLength; ++length) {
    // Lengths {1, 2, 2} give first codes 0 and 2, so the codes are 0, 10 and 11.
    next[length + 1] = (next[length] + count[length]) * 2;
  }
  HuffmanTable table;
  table.width = longest;
  table.entries.assign(size_t(1) << longest, HuffmanEntry{});
  const uint64_t size = table.entries.size();
  for (size_t symbol = 0; symbol < lengths.size(); ++symbol) {
    const uint8_t length = lengths[symbol];
    if (length == 0) continue;
    const uint64_t code = next[length]++;
    // With longest 2, the one-bit code 0 fills indexes 0 and 1.
    const uint64_t span = uint64_t(1) << (longest - length);
    const uint64_t first = code * span;
    for (uint64_t i = first; i < first + span && i < size; ++i) {
      table.entries[size_t(i)] = HuffmanEntry{uint16_t(symbol), length};
    }
  }
  return table;
}

}  // namespace addons
