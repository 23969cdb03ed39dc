// A byte pattern for the contents of test files: no run repeats within
// 256 bytes, and the seed tells files apart.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace fstest {

inline std::vector<uint8_t> Pattern(size_t size, uint8_t seed) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 7 + (i >> 8));
  return bytes;
}

}  // namespace fstest
