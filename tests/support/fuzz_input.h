// Reading a fuzz target's input: fixed fields from its front (big-endian),
// the rest as the file under test. Missing bytes read as zero, so every
// input is usable.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

namespace testkit {

class FuzzInput {
 public:
  FuzzInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  uint32_t U8() { return Take(1); }
  uint32_t U16() { return Take(2); }
  uint32_t U32() { return Take(4); }
  std::vector<uint8_t> Bytes(size_t n) {
    if (n > size_ - at_) n = size_ - at_;
    std::vector<uint8_t> out(data_ + at_, data_ + at_ + n);
    at_ += n;
    return out;
  }
  std::vector<uint8_t> Rest() { return Bytes(size_ - at_); }
  size_t Left() const { return size_ - at_; }

 private:
  uint32_t Take(int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | (at_ < size_ ? data_[at_++] : 0);
    return v;
  }
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

// A folder of this process for the files a target writes, made empty at
// first use and removed when the process ends.
inline std::filesystem::path FuzzScratch(const std::string& name) {
  namespace fs = std::filesystem;
  static fs::path folder;
  folder = fs::temp_directory_path() / (name + "." + std::to_string(getpid()));
  std::error_code ec;
  fs::remove_all(folder, ec);
  fs::create_directories(folder, ec);
  std::atexit([] {
    std::error_code e;
    fs::remove_all(folder, e);
  });
  return folder;
}

}  // namespace testkit
