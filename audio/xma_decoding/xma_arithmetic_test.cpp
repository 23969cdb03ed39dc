// The decoding's arithmetic on its own: ring positions and free space,
// big-endian writes that wrap, the padding target and the sample
// conversion, including planes FFmpeg doesn't give.
#include <gtest/gtest.h>

#include <cmath>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/samplefmt.h>
}

#include "audio/xma_decoding/xma_ring.h"
#include "audio/xma_decoding/xma_samples.h"

namespace {
using namespace xma;

TEST(XmaRing, FreeSpaceInWholeDecoderBlocks) {
  struct Case {
    uint32_t blocks, read, write, channels, free;
  };
  const Case cases[] = {
      {8, 2, 6, 1, 1024},  // 1024 bytes: one mono block
      {8, 2, 6, 2, 0},     // ... and no stereo one
      {8, 3, 3, 1, 2048},  // equal positions: all free
      {8, 3, 3, 2, 2048},
      {8, 6, 2, 1, 1024},  // read ahead of write
      {8, 6, 2, 2, 0},
      {31, 0, 0, 1, 7168},  // 7936 bytes hold 7 mono blocks
      {31, 0, 0, 2, 6144},  // ... or 3 stereo ones
      {8, 3, 4, 1, 1024},   // 1792 free bytes, rounded down
  };
  for (const Case& c : cases) {
    const uint32_t size = c.blocks * kOutputBlockBytes;
    EXPECT_EQ(RingFreeBytes(RingPosition(c.read, c.blocks), RingPosition(c.write, c.blocks), size,
                            DecoderBlockBytes(c.channels)),
              c.free)
        << c.blocks << " " << c.read << " " << c.write << " " << c.channels;
  }
}

TEST(XmaRing, OffsetsPastTheRingWrap) {
  struct Case {
    uint32_t offset, blocks, position;
  };
  for (const Case& c : {Case{0, 8, 0}, Case{7, 8, 1792}, Case{8, 8, 0}, Case{9, 8, 256},
                        Case{31, 5, 256}, Case{4, 1, 0}}) {
    EXPECT_EQ(RingPosition(c.offset, c.blocks), c.position) << c.offset << " of " << c.blocks;
  }
}

TEST(XmaRing, ValuesAreBigEndianAndWrap) {
  std::vector<uint8_t> ring(1024, 0xEE);
  const std::vector<int16_t> values = {0x0102, -2, 0x7FFF, -32768};
  EXPECT_EQ(WriteRingValues(ring.data(), 1024, 1020, values.data(), values.size()), 4u);
  EXPECT_EQ(std::vector<uint8_t>(ring.begin() + 1020, ring.end()),
            (std::vector<uint8_t>{0x01, 0x02, 0xFF, 0xFE}));
  EXPECT_EQ(std::vector<uint8_t>(ring.begin(), ring.begin() + 5),
            (std::vector<uint8_t>{0x7F, 0xFF, 0x80, 0x00, 0xEE}));
  EXPECT_EQ(WriteRingValues(ring.data(), 1024, 1022, values.data(), 1), 0u);  // ends on the edge
}

TEST(XmaSamples, PaddingTarget) {
  struct Case {
    uint64_t samples, frames, target;
  };
  const Case cases[] = {
      {1000, 3, 1536},     // up 1024, frames' 1536 is within 1024 more: 536 to pad
      {1000, 100, 2048},   // the frames' length is cut at up + 1024
      {1000, 1, 1024},     // rounding up alone
      {32768, 64, 32768},  // a whole stream comes out as it went in
      {0, 10, 1024},
      {512, 0, 512},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PaddingTarget(c.samples, c.frames), c.target) << c.samples << " " << c.frames;
  }
}

TEST(XmaSamples, FloatToPcm16ClampsAndTruncates) {
  struct Case {
    float in;
    int16_t out;
  };
  const Case cases[] = {{0.0f, 0},        {0.5f, 16383},      {-0.5f, -16383}, {1.0f, 32767},
                        {-1.0f, -32767},  {-1.5f, -32768},    {2.0f, 32767},   {-0.00001f, 0},
                        {1e30f, 32767},   {-1e30f, -32768},   {NAN, 0}};
  for (const Case& c : cases) EXPECT_EQ(ToPcm16(c.in), c.out) << c.in;
}

// A frame with one plane for a stereo key: the missing channel reads as 0.
TEST(XmaSamples, ChannelsTheFrameLacksAreZeros) {
  AVFrame* frame = av_frame_alloc();
  frame->format = AV_SAMPLE_FMT_FLTP;
  frame->nb_samples = 4;
  av_channel_layout_default(&frame->ch_layout, 1);
  ASSERT_EQ(av_frame_get_buffer(frame, 0), 0);
  auto* plane = reinterpret_cast<float*>(frame->extended_data[0]);
  for (int j = 0; j < 4; ++j) plane[j] = 0.25f * (j + 1);
  std::vector<int16_t> pending = {7};
  EXPECT_EQ(AppendFrameValues(*frame, 2, pending), 4u);
  EXPECT_EQ(pending, (std::vector<int16_t>{7, 8191, 0, 16383, 0, 24575, 0, 32767, 0}));
  // Mono from the same frame: its one plane.
  pending.clear();
  AppendFrameValues(*frame, 1, pending);
  EXPECT_EQ(pending, (std::vector<int16_t>{8191, 16383, 24575, 32767}));
  av_frame_free(&frame);
}

}  // namespace

namespace {
using namespace xma;

// Frames of 1 to 21 samples (whole blocks of eight and the rest) with the
// edge values among ordinary ones: every value as ToPcm16 makes it, at its
// interleaved place.
TEST(XmaSamples, BlockConversionMatchesTheSampleRule) {
  const float edges[] = {0.0f, 1.0f, -1.0f, -1.5f, 2.0f, NAN, INFINITY, -INFINITY, 1e30f, -0.00001f,
                         0.123f, -0.999f, 0.5f};
  for (int channels = 1; channels <= 2; ++channels) {
    for (int n = 1; n <= 21; ++n) {
      AVFrame* frame = av_frame_alloc();
      frame->format = AV_SAMPLE_FMT_FLTP;
      frame->nb_samples = n;
      av_channel_layout_default(&frame->ch_layout, channels);
      ASSERT_EQ(av_frame_get_buffer(frame, 0), 0);
      for (int c = 0; c < channels; ++c) {
        auto* plane = reinterpret_cast<float*>(frame->extended_data[c]);
        for (int j = 0; j < n; ++j) plane[j] = edges[(j * 5 + c * 3) % 13];
      }
      std::vector<int16_t> pending = {9};
      EXPECT_EQ(AppendFrameValues(*frame, channels, pending), static_cast<uint32_t>(n));
      ASSERT_EQ(pending.size(), 1u + static_cast<size_t>(n * channels));
      for (int j = 0; j < n; ++j) {
        for (int c = 0; c < channels; ++c) {
          const float in = reinterpret_cast<const float*>(frame->extended_data[c])[j];
          EXPECT_EQ(pending[1 + j * channels + c], ToPcm16(in)) << channels << " " << n << " " << j;
        }
      }
      av_frame_free(&frame);
    }
  }
}

// A run longer than a block of eight, wrapping inside the run: every value
// big-endian at its place.
TEST(XmaRing, LongRunsAreBigEndianAcrossTheWrap) {
  std::vector<int16_t> values(37);
  for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<int16_t>(0x1234 * (i + 1) - 40000);
  std::vector<uint8_t> ring(64, 0xEE);
  EXPECT_EQ(WriteRingValues(ring.data(), 64, 10, values.data(), 20), 50u);  // no wrap
  std::vector<uint8_t> wrapped(80, 0xEE);
  EXPECT_EQ(WriteRingValues(wrapped.data(), 80, 30, values.data(), values.size()), 24u);
  for (size_t i = 0; i < values.size(); ++i) {
    const auto v = static_cast<uint16_t>(values[i]);
    const size_t at = (30 + 2 * i) % 80;
    EXPECT_EQ(wrapped[at], v >> 8) << i;
    EXPECT_EQ(wrapped[at + 1], v & 0xFF) << i;
    if (i < 20) {
      EXPECT_EQ(ring[10 + 2 * i], v >> 8) << i;
      EXPECT_EQ(ring[11 + 2 * i], v & 0xFF) << i;
    }
  }
  EXPECT_EQ(ring[9], 0xEE);
  EXPECT_EQ(ring[50], 0xEE);
  EXPECT_EQ(wrapped[24], 0xEE);  // between the run's end and its start
  EXPECT_EQ(wrapped[29], 0xEE);
}

}  // namespace
