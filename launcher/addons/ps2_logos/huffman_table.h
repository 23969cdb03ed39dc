// Single-level lookup tables of canonical prefix codes: the next N bits of a
// stream (first bit most significant) index an entry naming the symbol and
// how many of those bits its code takes.
#pragma once
#include <cstdint>
#include <vector>

namespace addons {

struct HuffmanEntry {
  uint16_t symbol = 0;
  uint8_t length = 0;  // 0: no code starts with these bits
};

struct HuffmanTable {
  int32_t width = 1;  // N, 1 to 15
  std::vector<HuffmanEntry> entries;  // 2^N
};

constexpr unsigned kMaxCodeLength = 15;

// Canonical codes for one code length per symbol (0 to 15; 0 = no code).
// N is the longest length, at least 1. An over-full set of lengths is built
// as given: codes that fall past the table's end are left out and a later
// symbol overwrites entries an earlier one took. Lengths above 15 fail "it
// is damaged".
HuffmanTable BuildHuffmanTable(const std::vector<uint8_t>& lengths);

}  // namespace addons
