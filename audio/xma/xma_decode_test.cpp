// FFmpeg's XMA2 decoder as the contexts use it, on packets of the tests'
// own writer (tests/support/xma2_writer.h): sample counts, a tone channel
// beside an exactly silent one, flush and reuse, and random packets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "audio/xma/xma_decoder.h"
#include "audio/xma/xma_decoder_pool.h"
#include "audio/xma/xma_threads.h"
#include "tests/support/wait_until.h"
#include "tests/support/xma2_writer.h"

namespace {
using namespace xma;

struct Decoded {
  std::vector<int> samples_per_step;  // per packet sent, then the drain
  std::vector<std::vector<float>> channels;
  int rejected = 0;
};

void ReceiveAll(Decoder& d, Decoded& out, int& samples) {
  while (avcodec_receive_frame(d.codec, d.frame) == 0) {
    samples += d.frame->nb_samples;
    for (uint32_t c = 0; c < d.key.channels; ++c) {
      const float* plane = reinterpret_cast<const float*>(d.frame->extended_data[c]);
      out.channels[c].insert(out.channels[c].end(), plane, plane + d.frame->nb_samples);
    }
    av_frame_unref(d.frame);
  }
}

Decoded Decode(Decoder& d, const std::vector<std::vector<uint8_t>>& packets, bool drain = true) {
  Decoded out;
  out.channels.resize(d.key.channels);
  for (const std::vector<uint8_t>& p : packets) {
    av_packet_unref(d.packet);
    EXPECT_EQ(av_new_packet(d.packet, 2048), 0);
    std::copy(p.begin(), p.end(), d.packet->data);
    int samples = 0;
    if (avcodec_send_packet(d.codec, d.packet) < 0) ++out.rejected;
    ReceiveAll(d, out, samples);
    out.samples_per_step.push_back(samples);
  }
  if (drain) {
    int samples = 0;
    avcodec_send_packet(d.codec, nullptr);
    ReceiveAll(d, out, samples);
    out.samples_per_step.push_back(samples);
    FlushXmaDecoder(d);
  }
  return out;
}

float Peak(const std::vector<float>& v) {
  float p = 0;
  for (float x : v) p = std::max(p, std::fabs(x));
  return p;
}

// The level of the steady tone: the root mean square of the middle 32 frames.
float Level(const std::vector<float>& v) {
  if (v.size() < 48 * 512) return 0;
  double sum = 0;
  for (size_t i = 16 * 512; i < 48 * 512; ++i) sum += double{v[i]} * v[i];
  return static_cast<float>(std::sqrt(sum / (32 * 512)));
}

TEST(Xma2Writer, FramesAndPacketHeaderHaveTheirSizes) {
  testkit::Xma2Stream mono, stereo;
  mono.tone[0] = false;
  stereo.channels = 2;
  stereo.tone[0] = false;
  EXPECT_EQ(testkit::Xma2FrameBits(mono), 31);
  EXPECT_EQ(testkit::Xma2FrameBits(stereo), 36);
  const std::vector<uint8_t> p = testkit::MakeXma2Packet(stereo, 16, 2);
  ASSERT_EQ(p.size(), 2048u);
  EXPECT_EQ(p[0] >> 2, 16);
  EXPECT_EQ(p[3], 2);
  EXPECT_THROW(testkit::MakeXma2Packet(stereo, 64), std::invalid_argument);
}

struct StreamCase {
  uint32_t rate, channels;
};

class Xma2Decoding : public ::testing::TestWithParam<StreamCase> {};

// Four packets of 16 frames: the decoder holds 4096 samples back, so they
// come out as 3584, 8192, 8192, 8192 and 4608 on draining: 64 x 512.
TEST_P(Xma2Decoding, ToneChannelSoundsAndSilentChannelStaysZero) {
  const StreamCase& c = GetParam();
  testkit::Xma2Stream stream;
  stream.rate = c.rate;
  stream.channels = c.channels;
  Decoder d;
  ASSERT_TRUE(OpenXmaDecoder(d, 1, c.rate, c.channels));
  const std::vector<std::vector<uint8_t>> packets(4, testkit::MakeXma2Packet(stream, 16));
  for (int round = 0; round < 2; ++round) {  // the second after the flush: reuse
    const Decoded out = Decode(d, packets);
    EXPECT_EQ(out.rejected, 0);
    EXPECT_EQ(out.samples_per_step, (std::vector<int>{3584, 8192, 8192, 8192, 4608})) << round;
    ASSERT_EQ(out.channels[0].size(), 64u * 512u);
    EXPECT_GT(Level(out.channels[0]), 0.42f) << round;
    EXPECT_LT(Level(out.channels[0]), 0.52f) << round;
    if (c.channels == 2) {
      EXPECT_EQ(Peak(out.channels[1]), 0.0f) << round;
    }
  }
  CloseXmaDecoder(d);
}

INSTANTIATE_TEST_SUITE_P(Streams, Xma2Decoding,
                         ::testing::Values(StreamCase{24000, 1}, StreamCase{24000, 2},
                                           StreamCase{32000, 1}, StreamCase{32000, 2},
                                           StreamCase{44100, 1}, StreamCase{44100, 2},
                                           StreamCase{48000, 1}, StreamCase{48000, 2}),
                         [](const auto& info) {
                           return std::to_string(info.param.rate) + "_" +
                                  std::to_string(info.param.channels) + "ch";
                         });

TEST(Xma2Decoding, StepSetsTheLevel) {
  struct Case {
    uint32_t extra;
    float low, high;
  };
  for (const Case& c : {Case{14, 0.42f, 0.52f}, Case{19, 0.78f, 0.9f}, Case{24, 1.0f, 1e9f}}) {
    testkit::Xma2Stream stream;
    stream.step_extra = c.extra;
    Decoder d;
    ASSERT_TRUE(OpenXmaDecoder(d, 1, 48000, 1));
    const Decoded out = Decode(d, {4, testkit::MakeXma2Packet(stream, 16)});
    EXPECT_GT(Level(out.channels[0]), c.low) << c.extra;
    EXPECT_LT(Level(out.channels[0]), c.high) << c.extra;
    CloseXmaDecoder(d);
  }
}

// A decoder from the pool decodes the same way (channel 1 the tone).
TEST(Xma2Decoding, PoolDecoderDecodes) {
  StartXmaThreads();
  WakeXmaPool();
  Decoder d;
  ASSERT_TRUE(testkit::WaitUntil([&] { return (d = TakePoolDecoder({32000, 2})).is_open(); }));
  testkit::Xma2Stream stream;
  stream.rate = 32000;
  stream.channels = 2;
  stream.tone[0] = false;
  stream.tone[1] = true;
  const Decoded out = Decode(d, {4, testkit::MakeXma2Packet(stream, 16)});
  EXPECT_EQ(out.channels[1].size(), 64u * 512u);
  EXPECT_EQ(Peak(out.channels[0]), 0.0f);
  EXPECT_GT(Level(out.channels[1]), 0.42f);
  ReturnPoolDecoder(d);
}

TEST(Xma2Decoding, RandomPacketsNeverCrashIt) {
  std::mt19937 random(29);
  for (uint32_t channels : {1u, 2u}) {
    Decoder d;
    ASSERT_TRUE(OpenXmaDecoder(d, 1, 44100, channels));
    std::vector<std::vector<uint8_t>> packets(1000, std::vector<uint8_t>(2048));
    for (auto& p : packets) {
      for (uint8_t& b : p) b = static_cast<uint8_t>(random());
    }
    const Decoded out = Decode(d, packets);
    // Some are refused (AVERROR_INVALIDDATA), most are taken for something.
    EXPECT_GT(out.rejected, 0) << channels;
    EXPECT_LT(out.rejected, 500) << channels;
    // A good stream decodes again after the garbage and a flush (what the
    // garbage left in the decoder's tail may shorten the drained end).
    testkit::Xma2Stream stream;
    stream.rate = 44100;
    stream.channels = channels;
    const Decoded after = Decode(d, {4, testkit::MakeXma2Packet(stream, 16)});
    ASSERT_EQ(after.samples_per_step.size(), 5u);
    EXPECT_EQ(std::vector<int>(after.samples_per_step.begin(), after.samples_per_step.begin() + 4),
              (std::vector<int>{3584, 8192, 8192, 8192}));
    EXPECT_GT(Level(after.channels[0]), 0.42f);
    CloseXmaDecoder(d);
  }
}

}  // namespace
