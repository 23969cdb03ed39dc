// Decoded samples on their way into a Context's pending values: FFmpeg's
// float planes as interleaved 16-bit values, and the length an ended
// stream is padded to.
#pragma once
#include <cstdint>
#include <vector>

struct AVFrame;

namespace xma {

// sample x 32767, clamped to -32768..32767 and truncated toward zero (NaN
// gives 0).
int16_t ToPcm16(float sample);

// Appends the frame's samples interleaved for `channels` (sample j of
// channel c at j x channels + c). Planes are read as 32-bit float; a
// channel the frame doesn't carry counts as zeros. Answers the samples per
// channel appended.
uint32_t AppendFrameValues(const AVFrame& frame, uint32_t channels, std::vector<int16_t>& pending);

// Samples per channel an ended stream is padded to: the samples rounded up
// to 512, or the frames' length when that is more, but no more than 1024
// past the rounded samples.
uint64_t PaddingTarget(uint64_t samples, uint64_t frames);

}  // namespace xma
