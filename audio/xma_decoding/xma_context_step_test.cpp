// A context's turn: free space and the output valid bit, blocks written
// big-endian across the ring's end, the decoded content of the writer's
// streams, end of input and resumption, rejected packets and the decoder
// exchange through the pool.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "audio/xma/xma_decoder.h"
#include "audio/xma/xma_decoder_pool.h"
#include "audio/xma/xma_threads.h"
#include "audio/xma_decoding/test_support/xma_fixture.h"
#include "audio/xma_decoding/xma_decoding_statistics.h"
#include "audio/xma_decoding/xma_stream.h"
#include "runtime/memory/guest_bytes.h"
#include "tests/support/log_capture.h"
#include "tests/support/wait_until.h"

namespace {
using namespace xma;
using testkit::XmaFixture;

std::vector<int16_t> Ramp(size_t n) {
  std::vector<int16_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<int16_t>(0x0100 + i);
  return v;
}

std::vector<uint8_t> TonePacket(uint32_t channels, int frames = 16) {
  return testkit::MakeXma2Packet(testkit::FixtureStream(channels), frames);
}

// Free space decides what one turn writes, and when the ring ends full
// (write offset back at the read offset) output valid is cleared.
TEST(XmaContextStep, FreeSpaceAndTheOutputValidBit) {
  struct Case {
    uint32_t channels, read, write;
    uint32_t write_after;
    bool valid_after;
    size_t pending_after;  // of 2048 values pending (a mono block is 512, a stereo one 1024)
  };
  const Case cases[] = {
      {1, 2, 6, 2, false, 1536},  // 1024 bytes free: one mono block, and the ring is full
      {2, 2, 6, 6, true, 2048},   // no stereo block fits; input is still valid
      {1, 3, 3, 3, false, 1024},  // 2048 free: two mono blocks fill it
      {2, 3, 3, 3, false, 1024},  // one stereo block
      {1, 9, 9, 1, false, 1024},  // offsets past the 8 blocks count modulo 8
  };
  for (const Case& c : cases) {
    XmaFixture f(c.channels, 3, 8);
    f.SetInput(0, {TonePacket(c.channels)});
    f.SetOffsets(c.read, c.write);
    f.Context().pending_samples = Ramp(2048);
    EXPECT_FALSE(f.Step());
    EXPECT_EQ(f.Record().Get(kOutputWriteOffset), c.write_after) << c.channels << " " << c.read;
    EXPECT_EQ(f.Record().Get(kOutputValid), uint32_t{c.valid_after}) << c.channels << " " << c.read;
    EXPECT_EQ(f.Context().pending_samples.size(), c.pending_after) << c.channels << " " << c.read;
    EXPECT_EQ(f.Context().packets_fed, 0u);  // pending filled the ring: nothing fed
  }
}

TEST(XmaContextStep, StereoBlockWrapsAtTheRingsEndByteSwapped) {
  XmaFixture f(2, 3, 16);  // 4096 bytes; read at 1024, write at 3072: 2048 free
  f.SetInput(0, {TonePacket(2)});
  f.SetOffsets(4, 12);
  const std::vector<int16_t> values = Ramp(1024);
  f.Context().pending_samples = values;
  f.Step();
  EXPECT_EQ(f.Record().Get(kOutputWriteOffset), 4u);
  const uint8_t* ring = f.RingBytes();
  for (size_t i = 0; i < 1024; ++i) {
    const size_t at = (3072 + 2 * i) % 4096;
    ASSERT_EQ(ring[at], static_cast<uint8_t>(values[i] >> 8)) << i;
    ASSERT_EQ(ring[at + 1], static_cast<uint8_t>(values[i] & 0xFF)) << i;
  }
}

TEST(XmaContextStep, RingOutsideGuestMemoryIsSkipped) {
  testkit::LogCapture log;
  XmaFixture f(1, 3, 8);
  f.SetInput(0, {TonePacket(1)});
  f.Record().Set(kOutputAddress, 0x1F000000);
  f.SetOffsets(0, 3);
  for (int k = 0; k < 2; ++k) EXPECT_FALSE(f.Step());
  EXPECT_EQ(f.Record().Get(kOutputWriteOffset), 3u);
  EXPECT_EQ(f.Record().Get(kInput0Valid), 1u);
  EXPECT_EQ(f.Context().packets_fed, 0u);
  EXPECT_EQ(log.Count("output ring at BF000000 (2048 bytes) is not guest memory; skipped"), 1u)
      << log.Text();
  f.Record().Set(kOutputBlocks, 0);  // a ring of no blocks: skipped, quietly
  EXPECT_FALSE(f.Step());
  EXPECT_EQ(f.Record().Get(kOutputValid), 1u);
}

// The left channel carries the tone, the right stays exactly 0; the stream
// comes out whole (64 frames of 512). The writer's step gives the tone a
// level (root mean square) near 0.47.
TEST(XmaContextStep, StereoToneReachesTheRing) {
  XmaFixture f(2, 3, 31);
  f.SetInput(0, testkit::RepeatPacket(TonePacket(2), 4));
  const std::vector<int16_t> out = f.RunToEnd();
  ASSERT_EQ(out.size(), 64u * 512u * 2u);
  double sum = 0;
  for (size_t j = 0; j < out.size(); j += 2) {
    ASSERT_EQ(out[j + 1], 0) << j;
    if (j >= 16 * 1024 && j < 48 * 1024) sum += double{out[j]} * out[j];  // the middle 32 frames
  }
  const double level = std::sqrt(sum / (32 * 512)) / 32767;
  EXPECT_GT(level, 0.42);
  EXPECT_LT(level, 0.52);
  EXPECT_EQ(f.Context().packets_fed, 4u);
  EXPECT_EQ(f.Context().frames, 64u);
  EXPECT_TRUE(f.Context().padded);
  EXPECT_EQ(f.Record().Get(kInput0Valid), 0u);
  EXPECT_EQ(f.Record().Get(kOutputValid), 0u);  // nothing more to write, no input
}

// A turn feeds one packet at most, and asks for another turn at once
// while the ring has room.
TEST(XmaContextStep, OnePacketATurn) {
  XmaFixture f(1, 3, 31);
  f.SetInput(0, testkit::RepeatPacket(TonePacket(1, 2), 3));
  for (uint32_t turn = 1; turn <= 3; ++turn) {
    EXPECT_TRUE(f.Step()) << turn;  // 2 frames each: the decoder holds them back
    EXPECT_EQ(f.Context().packets_fed, turn);
    EXPECT_EQ(f.Record().Get(kInputReadOffset), 16384 * turn);
    f.Record().Set(kOutputValid, 1);  // the ring ended empty: the game sets it again
  }
}

struct Totals {
  size_t values;
  uint64_t frames_decoded;
  uint32_t out_of_input, went_on;
};

// Five packets in one go, or four, an end of input, and the fifth later:
// the same number of values reaches the ring.
TEST(XmaContextStep, InputThatComesBackContinuesTheStream) {
  DecodingStatistics& s = XmaDecodingStatistics();
  auto run = [&](bool interrupted) {
    const uint64_t frames0 = s.frames_decoded;
    const uint32_t out0 = s.times_out_of_input, on0 = s.went_on;
    XmaFixture f(1, 3, 31);
    f.SetInput(0, testkit::RepeatPacket(TonePacket(1), interrupted ? 4 : 5));
    size_t values = f.RunToEnd().size();
    if (interrupted) {
      EXPECT_TRUE(f.Context().padded);
      f.SetInput(1, {TonePacket(1)});
      values += f.RunToEnd().size();
    }
    return Totals{values, s.frames_decoded - frames0, s.times_out_of_input - out0,
                  s.went_on - on0};
  };
  const Totals whole = run(false);
  const Totals split = run(true);
  EXPECT_EQ(whole.values, 80u * 512u);
  EXPECT_EQ(split.values, whole.values);
  EXPECT_EQ(whole.out_of_input, 1u);
  EXPECT_EQ(split.out_of_input, 2u);
  EXPECT_EQ(split.went_on, 1u);
  EXPECT_EQ(whole.frames_decoded, 80u);
  // 64 frames before the end of input; the resumption replays the 4 recent
  // packets twice, drained (64) and without the 4096 samples the decoder
  // holds back (56); then the fifth packet's 16 and 8 more drained, of
  // which the 8 the end of input had already delivered are dropped.
  EXPECT_EQ(split.frames_decoded, 64u + 64u + 56u + 16u + 8u);
}

// A packet FFmpeg refuses (found among random ones, with a fixed seed).
std::vector<uint8_t> RejectedPacket() {
  QuietFfmpegLog();
  std::mt19937 random(31);
  Decoder d;
  EXPECT_TRUE(OpenXmaDecoder(d, 1, 48000, 1));
  std::vector<uint8_t> p(2048);
  for (int tries = 0; tries < 2000; ++tries) {
    for (uint8_t& b : p) b = static_cast<uint8_t>(random());
    p[3] = 0;  // no skip
    av_packet_unref(d.packet);
    av_new_packet(d.packet, 2048);
    std::copy(p.begin(), p.end(), d.packet->data);
    const bool refused = avcodec_send_packet(d.codec, d.packet) < 0;
    FlushXmaDecoder(d);
    if (refused) break;
  }
  CloseXmaDecoder(d);
  return p;
}

TEST(XmaContextStep, RejectedPacketsAreLoggedOnceAndDecodingGoesOn) {
  const std::vector<uint8_t> bad = RejectedPacket();
  testkit::LogCapture log;
  XmaFixture f(1, 3, 31);
  testkit::Packets packets = testkit::RepeatPacket(TonePacket(1), 6);
  packets[1] = bad;
  packets[3] = bad;
  f.SetInput(0, packets);
  const std::vector<int16_t> out = f.RunToEnd();
  EXPECT_EQ(f.Context().packets_fed, 6u);
  EXPECT_EQ(log.Count("xma: context " + std::to_string(f.Context().id) +
                      ": decoder rejected a packet (error "),
            1u)
      << log.Text();
  EXPECT_GE(out.size(), 48u * 512u);  // the four good packets' frames came out
  EXPECT_NE(*std::max_element(out.begin(), out.end()), 0);
}

// Ends of input: 12 lines in a process, then counted without a line.
TEST(XmaContextStep, EndOfInputLinesStopAfterTwelve) {
  DecodingStatistics& s = XmaDecodingStatistics();
  auto end_of_input = [](testkit::LogCapture& log) {
    XmaFixture f(1, 3, 31);
    f.SetInput(0, {TonePacket(1)});
    f.RunToEnd();
    return log.Count("xma: context " + std::to_string(f.Context().id) +
                     ": end of input after 16 frames (8192 samples), 8192 samples came out with "
                     "0 values of silence, ");
  };
  while (s.end_of_input_tickets < kLoggedEndsOfInput) {
    testkit::LogCapture log;
    EXPECT_EQ(end_of_input(log), 1u) << log.Text();
  }
  testkit::LogCapture log;
  const uint32_t before = s.times_out_of_input;
  EXPECT_EQ(end_of_input(log), 0u) << log.Text();
  EXPECT_EQ(log.Count("end of input"), 0u);
  EXPECT_EQ(s.times_out_of_input - before, 1u);
}

// Silence up to the padding target, and a partial block filled to a whole one.
TEST(XmaContextStep, EndOfInputPadsTheStream) {
  DecodingStatistics& s = XmaDecodingStatistics();
  XmaFixture f(2, 3, 31);
  Context& c = f.Context();
  ASSERT_TRUE(OpenXmaDecoder(c.decoder, c.id, 48000, 2));
  c.recent_packets.emplace_back();
  c.samples = 1000;
  c.frames = 3;
  const uint32_t padded0 = s.padded;
  EXPECT_TRUE(EndXmaInput(c, 1024));
  // What the drain gave and the silence make up 536 samples per channel.
  EXPECT_EQ(c.samples, 1536u);
  EXPECT_EQ(c.pending_samples.size(), 536u * 2u);
  EXPECT_GT(c.silence_values, 0u);
  EXPECT_EQ(c.silence_values % 2, 0u);
  EXPECT_TRUE(c.padded);
  EXPECT_EQ(s.padded - padded0, 1u);
  // Padded already: a partial block left over is filled, nothing else added.
  c.pending_samples.assign(100, 5);
  EXPECT_TRUE(EndXmaInput(c, 1024));
  ASSERT_EQ(c.pending_samples.size(), 1024u);
  EXPECT_EQ(c.pending_samples[99], 5);
  EXPECT_EQ(c.pending_samples[100], 0);
  EXPECT_EQ(s.padded - padded0, 2u);
  c.pending_samples.clear();
  EXPECT_FALSE(EndXmaInput(c, 1024));
  // Nothing ever fed: nothing to pad.
  XmaFixture fresh(1, 3, 31);
  EXPECT_FALSE(EndXmaInput(fresh.Context(), 512));
  EXPECT_FALSE(fresh.Context().padded);
}

// Decoders come from the pool by key; the old one goes back when the
// record's rate changes, and a key the pool didn't have is opened late.
TEST(XmaContextStep, DecodersAreExchangedThroughThePool) {
  StartXmaThreads();
  WakeXmaPool();
  const DecoderKey stereo32{32000, 2}, stereo24{24000, 2};
  ASSERT_TRUE(testkit::WaitUntil([&] { return PooledDecoders(stereo32) == 16; }, 30000));
  DecodingStatistics& s = XmaDecodingStatistics();
  XmaFixture f(2, 1, 31);
  f.SetInput(0, {TonePacket(2)});
  const uint32_t late0 = s.decoders_opened_late;
  f.Step();
  EXPECT_EQ(s.decoders_opened_late - late0, 0u);
  EXPECT_EQ(f.Context().decoder.key, stereo32);
  // The pool opens another to keep 16 ready.
  ASSERT_TRUE(testkit::WaitUntil([&] { return PooledDecoders(stereo32) == 16; }, 30000));
  if (PooledDecoders(stereo24) == 0) {
    f.Record().Set(kRateCode, 0);
    f.Step();
    EXPECT_EQ(s.decoders_opened_late - late0, 1u);
    EXPECT_EQ(f.Context().decoder.key, stereo24);
    EXPECT_EQ(PooledDecoders(stereo32), 17u);  // the old one is back
    // ... and the new key gets its 16.
    EXPECT_TRUE(testkit::WaitUntil([&] { return PooledDecoders(stereo24) == 16; }, 30000));
  }
}

}  // namespace
