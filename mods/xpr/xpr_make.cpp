// MakeXprPicture: the fixed header of a 512 x 512 linear 32-bit colour
// texture (byte order 2, the identity swizzle), then each pixel's red,
// green, blue, alpha stored as alpha, blue, green, red, which the GPU reads
// back as red, green, blue, alpha.
#include <algorithm>
#include <cstring>

#include <emmintrin.h>

#include "mods/xpr/xpr_picture.h"
#include "runtime/memory/guest_bytes.h"

namespace mods {

namespace {

void PutHeader(uint8_t* h) {
  std::memset(h, 0, kXprHeaderBytes);
  std::memcpy(h, "XPR2", 4);
  StoreBE32(h + 4, kXprHeaderBytes - 12);  // texels at 12 + 84
  StoreBE32(h + 8, kPictureBytes);
  StoreBE32(h + 12, 1);                    // one resource
  std::memcpy(h + 16, "TX2D", 4);
  StoreBE32(h + 20, 0x20);                 // its header at 12 + 32
  StoreBE32(h + 24, 0x34);                 // 52 bytes long
  StoreBE32(h + 28, 0x18);                 // its name at 12 + 24
  std::memcpy(h + 36, "strName", 8);
  StoreBE32(h + 44, 3);                    // texture header: common word
  StoreBE32(h + 48, 1);                    // reference count
  StoreBE32(h + 64, 0xFFFF0000);           // base and mip flush words
  StoreBE32(h + 68, 0xFFFF0000);
  const uint32_t fetch[6] = {0x04000002, 0x00000086, 0x003FE1FF, 0x00000D10, 0, 0x00000200};
  for (int i = 0; i < 6; ++i) StoreBE32(h + 72 + 4 * i, fetch[i]);
}

}  // namespace

void MakeXprPicture(const std::vector<uint8_t>& picture, std::vector<uint8_t>& file) {
  file.resize(kXprPictureFileBytes);
  PutHeader(file.data());
  const size_t bytes = std::min<size_t>(picture.size(), kPictureBytes) / 4 * 4;
  const uint8_t* from = picture.data();
  uint8_t* to = file.data() + kXprHeaderBytes;
  size_t i = 0;
  // Sixteen bytes at a time: each word's bytes reversed by swapping its two
  // halves, then the two bytes of each half.
  for (; i + 16 <= bytes; i += 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
    v = _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0xB1), 0xB1);
    v = _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), v);
  }
  for (; i < bytes; i += 4) {
    uint32_t v;
    std::memcpy(&v, from + i, 4);
    v = ByteSwap32(v);
    std::memcpy(to + i, &v, 4);
  }
  // A short picture leaves the rest of the texels zero.
  std::memset(to + bytes, 0, kPictureBytes - bytes);
}

std::vector<uint8_t> MakeXprPicture(const std::vector<uint8_t>& picture) {
  std::vector<uint8_t> file;
  MakeXprPicture(picture, file);
  return file;
}

}  // namespace mods
