// A file read at offsets, whatever holds it: a host file (host_file.h,
// HostFile), bytes in memory in tests and the fuzz targets. The overlay
// loading and the combined reads go through it.
#pragma once
#include <cstdint>

class OffsetReader {
 public:
  virtual ~OffsetReader() = default;
  // At most `size` bytes at `offset`: the count read (0 at the end), or -1
  // with the system's error code in *error.
  virtual int64_t ReadAt(uint64_t offset, void* out, uint32_t size, uint32_t* error) = 0;

  // Exactly `size` bytes at `offset`.
  bool ReadFull(uint64_t offset, void* out, uint32_t size) {
    uint32_t error = 0;
    return ReadAt(offset, out, size, &error) == static_cast<int64_t>(size);
  }
};
