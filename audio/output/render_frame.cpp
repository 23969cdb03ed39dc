#include "audio/output/render_frame.h"

#include <emmintrin.h>

namespace {
// Four big-endian words to host order (SSE2 has no byte shuffle: swap the
// bytes of each 16-bit half, then the halves).
inline __m128 LoadBigEndian4(const uint8_t* p) {
  __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  x = _mm_or_si128(_mm_slli_epi16(x, 8), _mm_srli_epi16(x, 8));
  x = _mm_shufflehi_epi16(_mm_shufflelo_epi16(x, 0xB1), 0xB1);
  return _mm_castsi128_ps(x);
}

float LargestLane(__m128 v) {
  v = _mm_max_ps(v, _mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 0, 3, 2)));
  v = _mm_max_ps(v, _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 3, 0, 1)));
  return _mm_cvtss_f32(v);
}
}  // namespace

// Four samples of every plane at a time: six loads, the peaks, and a
// transposition into four interleaved frames. The peaks take a lane only
// when it compares greater, so a NaN (every comparison false) never counts:
// _mm_max_ps(a, b) answers b when a is NaN.
void ConvertRenderFrame(const uint8_t* frame, float* out, BlockPeaks& peaks) {
  const __m128 sign = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
  const __m128 ceiling = _mm_set1_ps(kWindowPeakCeiling);
  __m128 block = _mm_setzero_ps();
  __m128 window = _mm_set1_ps(peaks.window);
  for (int i = 0; i < kBlockSamples; i += 4) {
    __m128 v[kBlockChannels];
    for (int c = 0; c < kBlockChannels; ++c) {
      v[c] = LoadBigEndian4(frame + c * kPlaneBytes + 4 * i);
      const __m128 a = _mm_and_ps(v[c], sign);
      block = _mm_max_ps(a, block);
      // Lanes at or above the ceiling (and NaN) become 0, which never raises it.
      window = _mm_max_ps(_mm_and_ps(a, _mm_cmplt_ps(a, ceiling)), window);
    }
    _MM_TRANSPOSE4_PS(v[0], v[1], v[2], v[3]);
    const __m128 sides_low = _mm_unpacklo_ps(v[4], v[5]);
    const __m128 sides_high = _mm_unpackhi_ps(v[4], v[5]);
    float* o = out + i * kBlockChannels;
    _mm_storeu_ps(o, v[0]);
    _mm_storel_pi(reinterpret_cast<__m64*>(o + 4), sides_low);
    _mm_storeu_ps(o + 6, v[1]);
    _mm_storeh_pi(reinterpret_cast<__m64*>(o + 10), sides_low);
    _mm_storeu_ps(o + 12, v[2]);
    _mm_storel_pi(reinterpret_cast<__m64*>(o + 16), sides_high);
    _mm_storeu_ps(o + 18, v[3]);
    _mm_storeh_pi(reinterpret_cast<__m64*>(o + 22), sides_high);
  }
  peaks.block = LargestLane(block);
  peaks.window = LargestLane(window);
}

void ApplyVolume(float* block, float volume) {
  for (int i = 0; i < kBlockFloats; ++i) block[i] *= volume;
}
