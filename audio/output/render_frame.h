// One block of the game's mix as its render-driver callback hands it over:
// 256 samples of six channels, each channel a plane of big-endian floats
// (front left, front right, centre, low frequency, side left, side right).
// The host voice plays the same samples interleaved in host byte order.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int kBlockSamples = 256;
constexpr int kBlockChannels = 6;
constexpr int kBlockFloats = kBlockSamples * kBlockChannels;   // 1536
constexpr size_t kRenderFrameBytes = kBlockFloats * 4;           // 6144, also one voice buffer
constexpr size_t kPlaneBytes = kBlockSamples * 4;                // 1024
enum BlockChannel { kFrontLeft, kFrontRight, kCentre, kLowFrequency, kSideLeft, kSideRight };

// Samples at or above this are taken for garbage, not for a level.
constexpr float kWindowPeakCeiling = 1000000.0f;

struct BlockPeaks {
  float block = 0;  // out: largest absolute sample of the block (NaN ignored)
  float window = 0; // in: the window's peak so far; out: raised by every
                    // absolute sample above it and below kWindowPeakCeiling
};

// frame: 6144 bytes of six big-endian planes; out: 1536 interleaved floats.
void ConvertRenderFrame(const uint8_t* frame, float* out, BlockPeaks& peaks);

// Multiplies every sample of an interleaved block by the volume.
void ApplyVolume(float* block, float volume);
