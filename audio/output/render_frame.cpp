#include "audio/output/render_frame.h"

#include <cstring>

namespace {
inline float LoadBigEndianFloat(const uint8_t* p) {
  uint32_t bits;
  std::memcpy(&bits, p, 4);
  bits = __builtin_bswap32(bits);
  float value;
  std::memcpy(&value, &bits, 4);
  return value;
}
}  // namespace

void ConvertRenderFrame(const uint8_t* frame, float* out, BlockPeaks& peaks) {
  float block = 0, window = peaks.window;
  // One pass per plane; the peaks are selects, so a NaN (every comparison
  // false) never becomes one.
  for (int c = 0; c < kBlockChannels; ++c) {
    const uint8_t* plane = frame + c * kPlaneBytes;
    float* dst = out + c;
    for (int i = 0; i < kBlockSamples; ++i) {
      const float v = LoadBigEndianFloat(plane + 4 * i);
      dst[i * kBlockChannels] = v;
      const float a = __builtin_fabsf(v);
      block = a > block ? a : block;
      window = (a > window && a < kWindowPeakCeiling) ? a : window;
    }
  }
  peaks.block = block;
  peaks.window = window;
}

void ApplyVolume(float* block, float volume) {
  for (int i = 0; i < kBlockFloats; ++i) block[i] *= volume;
}
