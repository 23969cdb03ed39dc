// The dump's stereo picture of a 5.1 block: centre and each side channel at
// 0.707 into its front channel, the low-frequency channel left out.
#pragma once
#include <cstdint>

constexpr float kDownmixSideLevel = 0.707f;
constexpr size_t kStereoBlockBytes = 1024;  // 256 frames of two 16-bit samples

// One sample: x 32767, clamped to -32768..32767, truncated toward zero.
int16_t ToPcm16(float sample);

// interleaved: 1536 floats of one block; out: 1024 bytes, little-endian
// left/right pairs.
void DownmixToStereoPcm16(const float* interleaved, uint8_t* out);
