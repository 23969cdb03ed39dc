// XMA2 packets that FFmpeg's XMA2 decoder accepts, for tests of the XMA
// decoders: 2048-byte packets of whole frames, each frame one 512-sample
// subframe that is either silent or a steady tone per channel.
#pragma once
#include <cstdint>
#include <vector>

namespace testkit {

struct Xma2Stream {
  uint32_t rate = 48000;  // 24000, 32000, 44100 or 48000
  uint32_t channels = 1;  // 1 or 2
  bool tone[2] = {true, false};  // which channels carry coefficients
  // Quantisation step: 31 + step_extra (0-30); 31+14 peaks near 0.47, 31+19
  // near 0.84, higher steps exceed 1.0.
  uint32_t step_extra = 14;
};

// One packet with `frames` frames (a frame never spans packets) and the
// packet skip count in its header.
std::vector<uint8_t> MakeXma2Packet(const Xma2Stream& stream, int frames, uint8_t skip = 0);

// The size in bits of one frame of the stream (31 for a silent mono frame,
// 36 for a silent stereo one).
int Xma2FrameBits(const Xma2Stream& stream);

}  // namespace testkit
