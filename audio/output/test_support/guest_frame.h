// Render-driver frames as the game writes them, for the output's tests and
// benchmarks: six planes of 256 big-endian floats.
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

#include "audio/output/render_frame.h"

namespace audiotest {

struct GuestFrame {
  std::vector<uint8_t> bytes = std::vector<uint8_t>(kRenderFrameBytes);
  void Set(int channel, int i, float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    for (int b = 0; b < 4; ++b) {
      bytes[channel * kPlaneBytes + 4 * i + b] = static_cast<uint8_t>(bits >> (24 - 8 * b));
    }
  }
  // Every channel alternating between -v and v.
  static GuestFrame Level(float v) {
    GuestFrame f;
    for (int c = 0; c < kBlockChannels; ++c) {
      for (int i = 0; i < kBlockSamples; ++i) f.Set(c, i, i % 2 ? v : -v);
    }
    return f;
  }
};

}  // namespace audiotest
