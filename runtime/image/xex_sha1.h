// SHA-1 (FIPS 180-4), used to check the block chain of LZX-compressed XEX2
// images. Plain C++, no system headers.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

namespace sha1 {

class SHA1 {
 public:
  using Digest = std::array<uint8_t, 20>;

  SHA1() { Reset(); }
  void Reset();
  void Update(const void* data, size_t length);
  Digest Final();

  static Digest Of(const void* data, size_t length) {
    SHA1 h;
    h.Update(data, length);
    return h.Final();
  }

 private:
  void Block(const uint8_t* p);

  uint32_t state_[5];
  uint8_t buffer_[64];
  size_t buffered_ = 0;
  uint64_t total_ = 0;
};

}  // namespace sha1
