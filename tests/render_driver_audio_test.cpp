// The game's sound end to end: the host program runs the render_driver
// scenario, whose client callback is called on an "audio" service thread
// about 187.5 times a second and submits a known block each time; the
// output plays it through XAudio2 on the test environment's null ALSA
// device, logs its statistics at block 935 and dumps the mix as WAV. The
// device-less run (a CTest entry of its own, tests/audio_without_device.cmake,
// because ALSA reads the Unix environment of the wine command) runs silent
// with the callback still called at the same rate.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <regex>

#include "tests/standin_game/standin_layout.h"
#include "tests/support/run_program.h"
#include "tests/support/standin_demo.h"

namespace {

constexpr double kRunSeconds = 5.5;

struct AudioRun {
  testkit::ProgramResult result;
  std::string dump;
  bool finished = false;  // ran to the scenario's end, which answers the call count
};

AudioRun RunScenario(const std::string& game, testkit::TempFolder& work) {
  testkit::WriteDemoGame(game, work.path());
  testkit::ProgramOptions options;
  options.working_folder = work.path();
  options.set_env = {{L"VOSK_NOWINDOW", L"1"},
                     {L"GV_STANDIN_SCENARIO", L"render_driver"},
                     {L"VOSK_AUDIODUMP", (work.path() / L"mix.wav").wstring()}};
  AudioRun run;
  run.result = testkit::RunProgram(
      testkit::BuildBinFolder() / (std::wstring(game.begin(), game.end()) + L".exe"), options);
  run.finished = run.result.started && !run.result.timed_out && run.result.exit_code < 0xBAD00000u;
  if (std::filesystem::exists(work.path() / L"mix.wav")) {
    run.dump = testkit::ReadWholeFile(work.path() / L"mix.wav");
  }
  return run;
}

bool Logged(const std::string& output, const std::string& pattern) {
  const std::regex re(pattern);
  for (const std::string& line : testkit::SplitLines(output)) {
    if (std::regex_search(line, re)) return true;
  }
  return false;
}

uint32_t Le32(const std::string& bytes, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(bytes[at + i]);
  return v;
}

// The scenario's block downmixed as a listener's stereo: front + 0.707 x
// (centre + side), low frequency left out, at 16 bits.
int ExpectedStereo(int side, int i) {
  const double front = standin::StandinAudioSample(side, i);
  const double centre = standin::StandinAudioSample(2, i);
  const double surround = standin::StandinAudioSample(4 + side, i);
  return static_cast<int>((front + 0.707 * centre + 0.707 * surround) * 32767.0);
}

// Silent, the callback runs once a period (187.5 a second). With a voice
// the queue decides: once a period, none at 8 queued, twice below 2; Wine's
// null ALSA device here plays about 1.5 times faster than real time, so the
// voice often runs low and the rate rises towards two calls a period.
void ExpectCallbackRate(uint32_t calls, double most_per_second, const std::string& output) {
  // Calls start after the thread's first wait of 50 ms.
  const double per_second = calls / (kRunSeconds - 0.05);
  EXPECT_GE(per_second, 150.0) << output;
  EXPECT_LE(per_second, most_per_second) << output;
}

class RenderDriverAudio : public ::testing::TestWithParam<const char*> {};

TEST_P(RenderDriverAudio, PlaysTheGamesBlocksAndDumpsTheirMix) {
  if (std::getenv("GV_ALSA_CONFIG_PATH")) GTEST_SKIP() << "this run has no output device";
  testkit::TempFolder work;
  const AudioRun run = RunScenario(GetParam(), work);
  const std::string& out = run.result.output;
  ASSERT_TRUE(run.finished) << out;
  EXPECT_TRUE(Logged(out, "XAudioRegisterRenderDriverClient\\(callback 8[0-9A-F]{4}600, arg "
                          "[0-9A-F]{8}\\) -> driver 0$")) << out;
  EXPECT_TRUE(Logged(out, " audio \\] service thread audio: id [0-9]+, host tid [0-9]+$")) << out;
  EXPECT_TRUE(Logged(out, " audio \\] audio: XAudio2 output, 2 channels at 48000 Hz on the device$"))
      << out;
  EXPECT_TRUE(Logged(out, "audio: 935 frames submitted; in the last 5 s: peak level 0\\.450, "
                          "[0-9]+-[0-9]+ queued, ran dry [0-9]+ times, longest wait [0-9.]+ ms, "
                          "[0-9]+ dropped, [0-9]+ holes$")) << out;
  ExpectCallbackRate(run.result.exit_code, 2 * 187.5, out);

  // The dump: a header rewritten at block 935, then whole blocks of the mix.
  const std::string& wav = run.dump;
  ASSERT_GE(wav.size(), 44u + 935u * 1024u);
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  EXPECT_EQ(wav.substr(36, 4), "data");
  EXPECT_EQ(Le32(wav, 40), 935u * 1024u);
  EXPECT_EQ(Le32(wav, 4), 935u * 1024u + 36);
  EXPECT_EQ((wav.size() - 44) % 1024, 0u);
  int worst = 0;
  for (size_t at = 44; at + 4 <= wav.size(); at += 4) {
    const int i = static_cast<int>((at - 44) / 4 % 256);
    for (int side = 0; side < 2; ++side) {
      int16_t got;
      std::memcpy(&got, wav.data() + at + 2 * side, 2);
      worst = std::max(worst, std::abs(got - ExpectedStereo(side, i)));
    }
  }
  EXPECT_LE(worst, 1);
}

INSTANTIATE_TEST_SUITE_P(Hosts, RenderDriverAudio, ::testing::Values("vosk12", "dravik12"));

// Run only by the CTest entry whose ALSA configuration has no device.
TEST(RenderDriverWithoutDevice, RunsSilentWithTheCallbackStillCalled) {
  if (!std::getenv("GV_ALSA_CONFIG_PATH")) GTEST_SKIP() << "this run has an output device";
  testkit::TempFolder work;
  const AudioRun run = RunScenario("vosk12", work);
  const std::string& out = run.result.output;
  ASSERT_TRUE(run.finished) << out;
  EXPECT_TRUE(Logged(out, " audio \\] audio: no output device \\(XAudio2 error 80070490\\); "
                          "running silent$")) << out;
  EXPECT_FALSE(Logged(out, "frames submitted")) << out;
  ExpectCallbackRate(run.result.exit_code, 200.0, out);
  // The dump was opened before the device was asked for; it holds no block.
  ASSERT_EQ(run.dump.size(), 44u);
  EXPECT_EQ(Le32(run.dump, 40), 0u);
}

}  // namespace
