#include "audio/xma_decoding/xma_samples.h"

#include <algorithm>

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

uint32_t AppendFrameValues(const AVFrame& frame, uint32_t channels, std::vector<int16_t>& pending) {
  if (frame.nb_samples <= 0 || channels == 0) return 0;
  const size_t count = static_cast<size_t>(frame.nb_samples);
  const size_t start = pending.size();
  pending.resize(start + channels * count);  // zeros for channels without a plane
  const bool float_planes = frame.format == AV_SAMPLE_FMT_FLTP;
  const uint32_t given =
      float_planes ? std::min<uint32_t>(channels, static_cast<uint32_t>(frame.ch_layout.nb_channels))
                   : 0;
  for (uint32_t c = 0; c < given; ++c) {
    const auto* plane = reinterpret_cast<const float*>(frame.extended_data[c]);
    if (!plane) continue;
    int16_t* out = pending.data() + start + c;
    for (size_t j = 0; j < count; ++j) out[j * channels] = ToPcm16(plane[j]);
  }
  return static_cast<uint32_t>(count);
}

uint64_t PaddingTarget(uint64_t samples, uint64_t frames) {
  const uint64_t up = (samples + kSamplesPerBlock - 1) / kSamplesPerBlock * kSamplesPerBlock;
  return std::max(up, std::min(up + 2 * kSamplesPerBlock, frames * kSamplesPerBlock));
}

}  // namespace xma
