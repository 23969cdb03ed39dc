/*
 * Maps block offsets to byte positions, measures the room and writes samples high byte first,
 * keeping no state: the caller passes the ring's size and position on each call.
 */
#include "audio/xma_decoding/xma_ring.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace xma {

uint32_t RingPosition(uint32_t offset_blocks, uint32_t blocks) {
  return offset_blocks % blocks * kOutputBlockBytes;
}

uint32_t RingFreeBytes(uint32_t read, uint32_t write, uint32_t size, uint32_t block_bytes) {
  // With size 7936, read 0 and write 6144, 1792 bytes are free; that is less than a 2048-byte
  // stereo block, so the answer is 0.
  const uint32_t free = read > write ? read - write : read + size - write;
  return free / block_bytes * block_bytes;
}

uint32_t WriteRingValues(uint8_t* ring, uint32_t size, uint32_t position, const int16_t* values,
                         size_t count) {
  // position must be below size and both even: with a single byte left, run would be 0 and the
  // loop would never end.
  while (count > 0) {
    // Up to the ring's end in one run, then from its start.
    const size_t run = std::min<size_t>(count, (size - position) / 2);
    uint8_t* out = ring + position;
    size_t i = 0;
#if defined(__SSE2__)
    // Eight values a turn: the two bytes of each swapped.
    for (; i + 8 <= run; i += 8) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(values + i));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i),
                       _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8)));
    }
#endif
    for (; i < run; ++i) {
      const auto v = static_cast<uint16_t>(values[i]);
      out[2 * i] = static_cast<uint8_t>(v >> 8);
      out[2 * i + 1] = static_cast<uint8_t>(v);
    }
    values += run;
    count -= run;
    position += static_cast<uint32_t>(run * 2);
    if (position >= size) position = 0;
  }
  return position;
}

}  // namespace xma
