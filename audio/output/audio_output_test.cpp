// The output on a real XAudio2 voice (Wine's, on the test environment's null
// ALSA device, which plays on its own clock): each test starts an output of
// its own, so its counters and window begin at zero.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <thread>
#include <vector>

#include "audio/output/audio_output.h"
#include "audio/output/test_support/guest_frame.h"
#include "tests/support/log_capture.h"
#include "tests/support/run_program.h"

namespace {

bool HasOutputDevice() { return std::getenv("GV_ALSA_CONFIG_PATH") == nullptr; }

// Outputs are never torn down, like the process's own.
AudioOutput& StartedOutput(const AudioOutputSettings& settings = {}) {
  auto* output = new AudioOutput();
  EXPECT_TRUE(output->Start(settings));
  return *output;
}

using Frame = audiotest::GuestFrame;

// Submits a frame once the voice holds fewer than `below` buffers.
void SubmitPaced(AudioOutput& output, const Frame& frame, uint32_t below = 16) {
  for (int k = 0; k < 5000 && output.Queued() >= below; ++k) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  output.Submit(frame.bytes.data());
}

class AudioOutputOnVoice : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HasOutputDevice()) GTEST_SKIP() << "this run has no output device";
  }
};

TEST_F(AudioOutputOnVoice, BurstBeyondTheRingIsDroppedWithoutMovingIt) {
  AudioOutput& output = StartedOutput();
  const Frame frame = Frame::Level(0.25f);
  for (int k = 0; k < 40; ++k) output.Submit(frame.bytes.data());
  const AudioOutput::Snapshot s = output.ReadSnapshot();
  const uint32_t played = s.frames_submitted - output.Queued();
  // 8 of the 40 find the voice full, less any buffer it finished meanwhile
  // (counted generously: until now).
  EXPECT_GE(s.window.dropped, 1u);
  EXPECT_GE(s.window.dropped + played, 8u) << s.window.dropped << " dropped, " << played << " played";
  EXPECT_EQ(s.frames_submitted + s.window.dropped, 40u);
  EXPECT_EQ(s.next_buffer, s.frames_submitted % kRingBuffers);
  EXPECT_EQ(s.window.queued_max, 32u);
  EXPECT_EQ(s.window.queued_min, 0u);
  EXPECT_EQ(s.window.ran_dry, 1u);
}

TEST_F(AudioOutputOnVoice, HolesAreLoggedUpToEightAWindow) {
  AudioOutput& output = StartedOutput();
  testkit::LogCapture log;
  for (int k = 0; k < 9; ++k) {
    SubmitPaced(output, Frame::Level(0.01f));
    SubmitPaced(output, Frame());
  }
  SubmitPaced(output, Frame::Level(0.004f));
  SubmitPaced(output, Frame());
  const AudioOutput::Snapshot s = output.ReadSnapshot();
  EXPECT_EQ(s.frames_submitted, 20u);
  EXPECT_EQ(s.window.holes, 9u);
  EXPECT_EQ(log.Count("audio: hole at frame "), 8u);
  const std::vector<std::string> lines = log.Messages();
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(std::regex_match(lines.front(), std::regex("audio: hole at frame 1 after level 0\\.010, "
                                                         "[0-9]+ queued; ms between frames:")))
      << lines.front();
  EXPECT_TRUE(std::regex_match(lines.back(), std::regex("audio: hole at frame 15 after level 0\\.010, "
                                                        "[0-9]+ queued; ms between frames:"
                                                        "( [0-9]+\\.[0-9]){7}")))
      << lines.back();
}

TEST_F(AudioOutputOnVoice, GarbageSampleIsNoWindowLevel) {
  AudioOutput& output = StartedOutput();
  Frame frame = Frame::Level(0.25f);
  frame.Set(kSideRight, 100, 2000000.0f);
  output.Submit(frame.bytes.data());
  const AudioOutput::Snapshot s = output.ReadSnapshot();
  EXPECT_EQ(s.window.peak_level, 0.25f);
  EXPECT_EQ(s.previous_block_peak, 2000000.0f);
}

// Block 935 ends the first window: the statistics line, and the dump's
// header rewritten for 935 blocks. The dump holds the game's mix at full
// scale; the voice gets it after the volume.
TEST_F(AudioOutputOnVoice, VolumeReachesTheVoiceAndTheDumpKeepsTheMix) {
  testkit::TempFolder folder;
  AudioOutputSettings settings;
  settings.volume = 0.5f;
  settings.dump_path = (folder.path() / L"mix.wav").wstring();
  AudioOutput& output = StartedOutput(settings);
  testkit::LogCapture log;
  Frame frame = Frame::Level(0.25f);
  for (int c = 0; c < 6; ++c) frame.Set(c, 0, c == kCentre ? 1.0f : 0.0f);
  for (int c = 0; c < 6; ++c) frame.Set(c, 1, c == kFrontLeft || c == kSideLeft ? 1.0f : 0.0f);
  for (int k = 0; k < 935; ++k) SubmitPaced(output, frame);

  const float* voice = output.LastQueuedBlock();
  EXPECT_EQ(voice[0 * 6 + kCentre], 0.5f);
  EXPECT_EQ(voice[1 * 6 + kFrontLeft], 0.5f);
  EXPECT_EQ(voice[2 * 6 + kFrontRight], -0.125f);
  EXPECT_EQ(voice[3 * 6 + kLowFrequency], 0.125f);

  EXPECT_EQ(log.Count("audio: 935 frames submitted; in the last 5 s: peak level 1.000, "), 1u)
      << log.Text();
  const std::string wav = testkit::ReadWholeFile(folder.path() / L"mix.wav");
  ASSERT_GE(wav.size(), 44u + 1024u);
  uint32_t data_bytes;
  std::memcpy(&data_bytes, wav.data() + 40, 4);
  EXPECT_EQ(data_bytes, 935u * 1024u);
  EXPECT_EQ(output.ReadSnapshot().dump_bytes, 935u * 1024u);
  auto sample = [&](size_t block, int i, int side) {
    int16_t v;
    std::memcpy(&v, wav.data() + 44 + block * 1024 + 4 * i + 2 * side, 2);
    return v;
  };
  for (size_t block : {size_t{0}, size_t{934}}) {
    EXPECT_EQ(sample(block, 0, 0), 23166);
    EXPECT_EQ(sample(block, 0, 1), 23166);
    EXPECT_EQ(sample(block, 1, 0), 32767);
    EXPECT_EQ(sample(block, 1, 1), 0);
    // -0.25 x (1 + 0.707 + 0.707) x 32767, truncated toward zero.
    EXPECT_EQ(sample(block, 2, 0), -19774);
  }
}

TEST(AudioOutputWithoutVoice, NotStartedIgnoresEveryFrame) {
  AudioOutput output;
  const Frame frame = Frame::Level(0.5f);
  output.Submit(frame.bytes.data());
  EXPECT_EQ(output.Queued(), 0u);
  EXPECT_EQ(output.ReadSnapshot().frames_submitted, 0u);
  EXPECT_EQ(output.ReadSnapshot().window.queued_max, 0u);
}

// Run only by the CTest entry whose ALSA configuration has no device
// (audio_without_device.cmake).
TEST(AudioOutputWithoutDevice, RunsSilentAndNeverTriesAgain) {
  if (HasOutputDevice()) GTEST_SKIP() << "this run has an output device";
  testkit::LogCapture log;
  AudioOutput output;
  EXPECT_FALSE(output.Start({}));
  EXPECT_FALSE(output.Start({}));
  EXPECT_EQ(log.Count("audio: no output device (XAudio2 error 80070490); running silent"), 1u)
      << log.Text();
  EXPECT_EQ(log.Messages().size(), 1u) << log.Text();
  const Frame frame = Frame::Level(0.5f);
  output.Submit(frame.bytes.data());
  EXPECT_EQ(output.ReadSnapshot().frames_submitted, 0u);
}

}  // namespace
