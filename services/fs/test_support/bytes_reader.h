// Bytes in memory as an OffsetReader, for tests and fuzz targets.
#pragma once
#include <algorithm>
#include <cstring>
#include <vector>

#include "services/fs/offset_reader.h"

namespace fstest {

class BytesReader final : public OffsetReader {
 public:
  explicit BytesReader(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
  int64_t ReadAt(uint64_t offset, void* out, uint32_t size, uint32_t*) override {
    if (offset >= bytes_.size()) return 0;
    const uint64_t n = std::min<uint64_t>(size, bytes_.size() - offset);
    std::memcpy(out, bytes_.data() + offset, n);
    return static_cast<int64_t>(n);
  }

 private:
  const std::vector<uint8_t>& bytes_;
};

}  // namespace fstest
