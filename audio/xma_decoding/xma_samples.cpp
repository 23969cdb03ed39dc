#include "audio/xma_decoding/xma_samples.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/samplefmt.h>
}

#include "audio/xma_decoding/xma_ring.h"

namespace xma {

int16_t ToPcm16(float sample) {
  const float v = sample * 32767.0f;
  if (!(v == v)) return 0;
  if (v >= 32767.0f) return 32767;
  if (v <= -32768.0f) return -32768;
  return static_cast<int16_t>(v);  // truncates toward zero
}

namespace {

#if defined(__SSE2__)
// Four samples as ToPcm16 makes them: NaN to 0, then scaled, clamped and
// truncated toward zero.
inline __m128i Pcm16x4(const float* in) {
  __m128 v = _mm_loadu_ps(in);
  v = _mm_and_ps(v, _mm_cmpord_ps(v, v));
  v = _mm_mul_ps(v, _mm_set1_ps(32767.0f));
  v = _mm_min_ps(_mm_max_ps(v, _mm_set1_ps(-32768.0f)), _mm_set1_ps(32767.0f));
  return _mm_cvttps_epi32(v);
}
#endif

// One plane into every `channels`-th value of out, from sample `from` on.
void ConvertPlane(const float* plane, size_t from, size_t count, uint32_t channels, int16_t* out) {
  for (size_t j = from; j < count; ++j) out[j * channels] = ToPcm16(plane[j]);
}

// Two planes interleaved, eight samples a turn; answers how many were done.
size_t ConvertStereo(const float* left, const float* right, size_t count, int16_t* out) {
  size_t j = 0;
#if defined(__SSE2__)
  for (; j + 8 <= count; j += 8) {
    const __m128i l = _mm_packs_epi32(Pcm16x4(left + j), Pcm16x4(left + j + 4));
    const __m128i r = _mm_packs_epi32(Pcm16x4(right + j), Pcm16x4(right + j + 4));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * j), _mm_unpacklo_epi16(l, r));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * j + 8), _mm_unpackhi_epi16(l, r));
  }
#else
  (void)left, (void)right, (void)out;
#endif
  return j;
}

// One plane on its own, eight samples a turn; answers how many were done.
size_t ConvertMono(const float* plane, size_t count, int16_t* out) {
  size_t j = 0;
#if defined(__SSE2__)
  for (; j + 8 <= count; j += 8) {
    const __m128i v = _mm_packs_epi32(Pcm16x4(plane + j), Pcm16x4(plane + j + 4));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + j), v);
  }
#else
  (void)plane, (void)out;
#endif
  return j;
}

}  // namespace

uint32_t AppendFrameValues(const AVFrame& frame, uint32_t channels, std::vector<int16_t>& pending) {
  if (frame.nb_samples <= 0 || channels == 0) return 0;
  const size_t count = static_cast<size_t>(frame.nb_samples);
  const size_t start = pending.size();
  pending.resize(start + channels * count);  // zeros for channels without a plane
  const bool float_planes = frame.format == AV_SAMPLE_FMT_FLTP;
  const uint32_t given =
      float_planes ? std::min<uint32_t>(channels, static_cast<uint32_t>(frame.ch_layout.nb_channels))
                   : 0;
  int16_t* out = pending.data() + start;
  const auto* first = given > 0 ? reinterpret_cast<const float*>(frame.extended_data[0]) : nullptr;
  const auto* second = given > 1 ? reinterpret_cast<const float*>(frame.extended_data[1]) : nullptr;
  // The common layouts a block of samples at a time, the rest one by one.
  if (channels == 2 && given == 2 && first && second) {
    const size_t done = ConvertStereo(first, second, count, out);
    ConvertPlane(first, done, count, 2, out);
    ConvertPlane(second, done, count, 2, out + 1);
    return static_cast<uint32_t>(count);
  }
  if (channels == 1 && given == 1 && first) {
    ConvertPlane(first, ConvertMono(first, count, out), count, 1, out);
    return static_cast<uint32_t>(count);
  }
  for (uint32_t c = 0; c < given; ++c) {
    const auto* plane = reinterpret_cast<const float*>(frame.extended_data[c]);
    if (plane) ConvertPlane(plane, 0, count, channels, out + c);
  }
  return static_cast<uint32_t>(count);
}

uint64_t PaddingTarget(uint64_t samples, uint64_t frames) {
  const uint64_t up = (samples + kSamplesPerBlock - 1) / kSamplesPerBlock * kSamplesPerBlock;
  return std::max(up, std::min(up + 2 * kSamplesPerBlock, frames * kSamplesPerBlock));
}

}  // namespace xma
