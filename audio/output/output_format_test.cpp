// The output's own arithmetic: planar big-endian blocks to interleaved
// floats with their peaks, the dump's downmix and WAV header, the volume
// setting and the statistics window with its hole lines.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <regex>
#include <vector>

#include "audio/output/output_statistics.h"
#include "audio/output/render_frame.h"
#include "audio/output/stereo_downmix.h"
#include "audio/output/volume_setting.h"
#include "audio/output/test_support/guest_frame.h"
#include "audio/output/wav_dump.h"

namespace {

using audiotest::GuestFrame;

// Each sample gets a value of its own, channel plus index / 1000, so a swapped channel or a
// shifted index shows up. The largest is the last sample of channel 5, 5.255.
TEST(RenderFrame, PlanesBecomeInterleavedHostFloats) {
  GuestFrame frame;
  for (int c = 0; c < 6; ++c) {
    for (int i = 0; i < 256; ++i) frame.Set(c, i, c + i / 1000.0f);
  }
  std::vector<float> out(kBlockFloats);
  BlockPeaks peaks;
  ConvertRenderFrame(frame.bytes.data(), out.data(), peaks);
  for (int i = 0; i < 256; ++i) {
    for (int c = 0; c < 6; ++c) ASSERT_EQ(out[i * 6 + c], c + i / 1000.0f) << c << " " << i;
  }
  EXPECT_EQ(peaks.block, 5 + 255 / 1000.0f);
}

struct PeakCase {
  const char* name;
  std::vector<float> samples;  // placed in channel 1 from sample 7 on, the rest 0
  float window_before;
  float block, window_after;
};

class BlockPeak : public ::testing::TestWithParam<PeakCase> {};

TEST_P(BlockPeak, FollowsTheLargestAbsoluteSample) {
  const PeakCase& c = GetParam();
  GuestFrame frame;
  // The conversion works on four samples at a time. Sample 7 ends one group and sample 8 begins
  // the next, so the peak has to carry over between groups and lanes.
  for (size_t k = 0; k < c.samples.size(); ++k) frame.Set(1, 7 + static_cast<int>(k), c.samples[k]);
  std::vector<float> out(kBlockFloats);
  BlockPeaks peaks;
  peaks.block = 123.0f;  // the block's peak starts afresh
  peaks.window = c.window_before;
  ConvertRenderFrame(frame.bytes.data(), out.data(), peaks);
  EXPECT_EQ(peaks.block, c.block);
  EXPECT_EQ(peaks.window, c.window_after);
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();
// In the garbage case 2000000 lies above the ceiling of 1000000: the block's peak reports it,
// while the window only rises from 0.1 to 0.3. Silence gives a block peak of 0 and leaves the
// window's 0.2 alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, BlockPeak,
    ::testing::Values(PeakCase{"negative_counts_by_size", {0.25f, -0.75f}, 0, 0.75f, 0.75f},
                      PeakCase{"window_keeps_a_higher_peak", {0.25f}, 0.5f, 0.25f, 0.5f},
                      PeakCase{"nan_is_no_level", {kNaN, 0.125f, kNaN}, 0, 0.125f, 0.125f},
                      PeakCase{"garbage_counts_for_the_block_only", {2000000.0f, 0.3f}, 0.1f,
                               2000000.0f, 0.3f},
                      PeakCase{"silence", {}, 0.2f, 0, 0.2f}),
    [](const auto& info) { return std::string(info.param.name); });

// Halving a float changes only its exponent here, so 0.8f gives exactly 0.4f and the comparisons
// need no tolerance.
TEST(RenderFrame, VolumeScalesEverySample) {
  std::vector<float> block(kBlockFloats, 0.8f);
  block[17] = -1.0f;
  ApplyVolume(block.data(), 0.5f);
  EXPECT_EQ(block[0], 0.4f);
  EXPECT_EQ(block[17], -0.5f);
  EXPECT_EQ(block[kBlockFloats - 1], 0.4f);
}

struct DownmixCase {
  const char* name;
  float frame[6];  // FL, FR, C, LFE, SL, SR
  int16_t left, right;
};

class Downmix : public ::testing::TestWithParam<DownmixCase> {};

TEST_P(Downmix, GivesTheStereoPairOfAFrame) {
  const DownmixCase& c = GetParam();
  std::vector<float> block(kBlockFloats);
  for (int i = 0; i < 256; ++i) std::memcpy(&block[i * 6], c.frame, sizeof c.frame);
  uint8_t out[kStereoBlockBytes];
  DownmixToStereoPcm16(block.data(), out);
  // The first and last frames show that the loop covers the whole block. The bytes are put
  // together low byte first, and the cast brings back the sign.
  for (int i : {0, 255}) {
    EXPECT_EQ(static_cast<int16_t>(out[4 * i] | out[4 * i + 1] << 8), c.left) << i;
    EXPECT_EQ(static_cast<int16_t>(out[4 * i + 2] | out[4 * i + 3] << 8), c.right) << i;
  }
}

// Centre alone gives 0.707 x 32767 = 23166.3, cut to 23166. Front plus side reaches 1.707 and
// clamps at either end of the range. Half scale is 16383.5, which loses its fraction toward zero
// on both sides. A NaN silences its own side only: the right still gets 0.25 x 32767 = 8191.75,
// cut to 8191.
INSTANTIATE_TEST_SUITE_P(
    Cases, Downmix,
    ::testing::Values(DownmixCase{"centre_only_full_scale", {0, 0, 1, 0, 0, 0}, 23166, 23166},
                      DownmixCase{"front_and_side_clamp", {1, 0, 0, 0, 1, 0}, 32767, 0},
                      DownmixCase{"negative_clamp", {0, -1, 0, 0, 0, -1}, 0, -32768},
                      DownmixCase{"low_frequency_left_out", {0, 0, 0, 1, 0, 0}, 0, 0},
                      DownmixCase{"truncated_toward_zero", {-0.5f, 0.5f, 0, 0, 0, 0}, -16383, 16383},
                      DownmixCase{"nan_is_silence", {kNaN, 0.25f, 0, 0, 0, 0}, 0, 8191}),
    [](const auto& info) { return std::string(info.param.name); });

// 935 blocks of 1024 bytes are 957440 = 0x0E9C00 data bytes, and the RIFF size adds the 36 header
// bytes that follow it, giving 0x0E9C24. The rate 48000 is 0xBB80, and at 4 bytes a frame that
// makes 192000 = 0x2EE00 bytes a second.
TEST(WavHeader, DescribesSixteenBitStereoAt48kHz) {
  const auto h = MakeWavHeader(935 * 1024);
  const uint8_t expected[44] = {'R', 'I', 'F', 'F', 0x24, 0x9C, 0x0E, 0x00, 'W', 'A', 'V', 'E',
                                'f', 'm', 't', ' ', 16, 0, 0, 0, 1, 0, 2, 0,
                                0x80, 0xBB, 0, 0, 0x00, 0xEE, 0x02, 0x00, 4, 0, 16, 0,
                                'd', 'a', 't', 'a', 0x00, 0x9C, 0x0E, 0x00};
  EXPECT_EQ(0, std::memcmp(h.data(), expected, 44));
}

struct VolumeCase {
  const char* text;
  float volume;
};

class VolumeText : public ::testing::TestWithParam<VolumeCase> {};

TEST_P(VolumeText, ReadsAsTheFactor) {
  // A null text can't be streamed as a C string, so the failure message names it instead.
  EXPECT_EQ(ParseVolume(GetParam().text), GetParam().volume) << (GetParam().text ? GetParam().text : "null");
}

// Text after the number is ignored, and text without a number reads as 0, which mutes the output.
// A null text, a NaN, an infinity or a value beyond float range gives the default 1; 1e300 still
// fits a double but not a float.
INSTANTIATE_TEST_SUITE_P(Cases, VolumeText,
                         ::testing::Values(VolumeCase{"0.5", 0.5f}, VolumeCase{"  2", 2.0f},
                                           VolumeCase{"1.5 loud", 1.5f}, VolumeCase{"-1", -1.0f},
                                           VolumeCase{"loud", 0.0f}, VolumeCase{"", 0.0f},
                                           VolumeCase{"nan", 1.0f}, VolumeCase{"inf", 1.0f},
                                           VolumeCase{"1e999", 1.0f}, VolumeCase{"1e300", 1.0f},
                                           VolumeCase{nullptr, 1.0f}));

constexpr int64_t kMs = 1000000;

// The level before must be strictly above 0.005 and the block after exactly 0: 0.005 itself makes
// no hole, nor does a drop to 0.0001. Every case takes fresh statistics, so no earlier peak leaks
// in, and two arrivals are too few for the line to list gaps.
TEST(OutputStatistics, HoleIsASilentBlockAfterAnAudibleOne) {
  struct Case {
    float before, after;
    bool hole;
  };
  for (const Case& c : {Case{0.01f, 0, true}, Case{0.004f, 0, false}, Case{0.005f, 0, false},
                        Case{0.01f, 0.0001f, false}, Case{0, 0, false}}) {
    OutputStatistics s;
    EXPECT_EQ(s.NoteConverted(c.before, 1 * kMs, 0, 3), "");
    const std::string line = s.NoteConverted(c.after, 2 * kMs, 1, 3);
    EXPECT_EQ(s.window().holes, c.hole ? 1u : 0u) << c.before;
    if (c.hole) {
      EXPECT_EQ(line, "audio: hole at frame 1 after level 0.010, 3 queued; ms between frames:");
    } else {
      EXPECT_EQ(line, "");
    }
  }
}

TEST(OutputStatistics, EighthHoleIsTheLastLoggedOfAWindowAndLinesShowTheLastGaps) {
  OutputStatistics s;
  std::vector<std::string> lines;
  int64_t now = 0;
  for (int k = 0; k < 9; ++k) {
    // Each round is an audible block and then a silent one, so the holes fall on the odd frames 1,
    // 3, 5 and so on. The ninth, at frame 17, is counted but gives no line.
    for (float peak : {0.5f, 0.0f}) {
      now += 5 * kMs + (k == 8 ? kMs / 2 : 0);
      const std::string line = s.NoteConverted(peak, now, static_cast<uint32_t>(2 * k + (peak == 0)), 4);
      if (!line.empty()) lines.push_back(line);
    }
  }
  EXPECT_EQ(s.window().holes, 9u);
  ASSERT_EQ(lines.size(), 8u);
  // The fourth hole comes with the eighth arrival: from then on the line
  // lists the seven gaps between the last eight arrivals, oldest first.
  EXPECT_EQ(lines[2], "audio: hole at frame 5 after level 0.500, 4 queued; ms between frames:");
  EXPECT_EQ(lines[3],
            "audio: hole at frame 7 after level 0.500, 4 queued; ms between frames: 5.0 5.0 5.0 5.0 "
            "5.0 5.0 5.0");
}

// The longest wait is 110.25 - 103 = 7.25 ms, a tie that prints as 7.2. The peak of 0.750 comes
// from peak_level(), not from the 0.5 given to NoteConverted, which serves the hole check alone.
TEST(OutputStatistics, WindowLineComesEvery935BlocksAndStartsAFreshWindow) {
  OutputStatistics s;
  s.NoteArrival(5, 100 * kMs);  // the wait before the first block is not counted
  s.NoteArrival(0, 103 * kMs);
  s.NoteArrival(31, 110 * kMs + kMs / 4);
  s.NoteDropped();
  s.peak_level() = 0.75f;
  s.NoteConverted(0.5f, 1, 0, 0);
  s.NoteConverted(0, 2, 1, 0);
  EXPECT_EQ(s.NoteSubmitted(934), "");
  EXPECT_EQ(s.NoteSubmitted(935),
            "audio: 935 frames submitted; in the last 5 s: peak level 0.750, 0-31 queued, ran dry 1 "
            "times, longest wait 7.2 ms, 1 dropped, 1 holes");
  EXPECT_EQ(s.window().queued_min, 0xFFFFFFFFu);
  EXPECT_EQ(s.window().queued_max, 0u);
  EXPECT_EQ(s.window().holes, 0u);
  EXPECT_EQ(s.window().peak_level, 0.0f);
  EXPECT_EQ(s.window().longest_wait_ns, 0);
  // The previous arrival outlives the window, so the first wait of the new one is 111 - 110.25 =
  // 0.75 ms.
  s.NoteArrival(2, 111 * kMs);
  EXPECT_EQ(s.window().longest_wait_ns, 3 * kMs / 4);
  EXPECT_NE(s.NoteSubmitted(1870), "");
}

}  // namespace
