// Big-endian reads of a font's fields, each checked against the font's end
// (64-bit offsets, so no sum wraps).
#pragma once
#include <cstddef>
#include <cstdint>

namespace mods {

class FontReader {
 public:
  FontReader(const uint8_t* font, size_t size) : font_(font), size_(size) {}
  bool Holds(uint64_t at, uint64_t bytes) const { return at <= size_ && bytes <= size_ - at; }
  bool U16(uint64_t at, uint32_t& out) const {
    if (!Holds(at, 2)) return false;
    out = uint32_t{font_[at]} << 8 | font_[at + 1];
    return true;
  }
  bool I16(uint64_t at, int32_t& out) const {
    uint32_t v;
    if (!U16(at, v)) return false;
    out = static_cast<int16_t>(v);
    return true;
  }
  bool U32(uint64_t at, uint32_t& out) const {
    uint32_t hi, lo;
    if (!U16(at, hi) || !U16(at + 2, lo)) return false;
    out = hi << 16 | lo;
    return true;
  }

 private:
  const uint8_t* font_;
  size_t size_;
};

}  // namespace mods
