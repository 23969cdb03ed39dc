/*
 * Mixes an interleaved six-channel block down to 16-bit stereo bytes, with ToPcm16 limiting each
 * finished sum.
 */
#include "audio/output/stereo_downmix.h"

#include "audio/output/render_frame.h"

int16_t ToPcm16(float sample) {
  const float v = sample * 32767.0f;
  if (v != v) return 0;  // NaN: silence rather than an undefined conversion
  // The limits come before the cast, since converting a float outside the target's range is
  // undefined. Front and side at 1 sum to 1.707 and end here as 32767.
  if (v >= 32767.0f) return 32767;
  if (v <= -32768.0f) return -32768;
  return static_cast<int16_t>(v);
}

void DownmixToStereoPcm16(const float* interleaved, uint8_t* out) {
  for (int i = 0; i < kBlockSamples; ++i) {
    const float* f = interleaved + i * kBlockChannels;
    const float shared = kDownmixSideLevel * f[kCentre];
    const int16_t left = ToPcm16(f[kFrontLeft] + shared + kDownmixSideLevel * f[kSideLeft]);
    const int16_t right = ToPcm16(f[kFrontRight] + shared + kDownmixSideLevel * f[kSideRight]);
    uint8_t* o = out + 4 * i;
    o[0] = static_cast<uint8_t>(left);
    o[1] = static_cast<uint8_t>(static_cast<uint16_t>(left) >> 8);
    o[2] = static_cast<uint8_t>(right);
    o[3] = static_cast<uint8_t>(static_cast<uint16_t>(right) >> 8);
  }
}
