// Range reads of a disc image through an open stream and the image's size.
#pragma once
#include <cstdint>
#include <fstream>
#include <string>

namespace addons {

// The largest single read: one folder's data at the most.
constexpr uint64_t kMaxIsoRead = 0x1000000;

struct IsoReader {
  std::ifstream* stream = nullptr;
  uint64_t size = 0;  // of the image, from the file system
};

// Reads `length` bytes at `offset` into `out` (resized). False when the range
// isn't inside the image, when it is longer than kMaxIsoRead, or when the
// read fails.
bool ReadIsoRange(const IsoReader& reader, uint64_t offset, uint64_t length, std::string& out);

}  // namespace addons
