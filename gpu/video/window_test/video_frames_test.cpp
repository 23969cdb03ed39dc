// Both host programs on the video_frames scenario: the game's CreateDevice
// starts the window, device and renderer; its frames are presented and
// counted; a stall is reported once; without a window nothing starts.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <mutex>
#include <regex>
#include <string>
#include <thread>

#include "tests/support/run_program.h"
#include "tests/support/standin_demo.h"
#include "tests/support/text_count.h"

namespace {

// The scenario is added to the caller's settings, which is why env is taken by value. The removed
// variables keep the settings of whoever runs the tests out of the child program. VOSK_NOWINDOW is
// on that list and is also set by one test, so that test relies on set_env winning over
// remove_env.
testkit::ProgramResult RunFrames(const std::string& game, std::map<std::wstring, std::wstring> env) {
  testkit::TempFolder work;
  testkit::WriteDemoGame(game, work.path());
  testkit::ProgramOptions options;
  options.working_folder = work.path();
  env[L"GV_STANDIN_SCENARIO"] = L"video_frames";
  options.set_env = env;
  options.remove_env = {L"VOSK_NOWINDOW", L"VOSK_VSYNC", L"VOSK_WINDOW", L"VOSK_FULLSCREEN"};
  options.timeout_ms = 120000;
  // Widens the name one char at a time, which is right for plain ASCII names such as these.
  return testkit::RunProgram(testkit::BuildBinFolder() / (std::wstring(game.begin(), game.end()) + L".exe"),
                             options);
}

using testkit::CountIn;

// Watches for the game's window (by its class) while the program runs and
// keeps the last title it showed with a frame rate.
class TitleWatch {
 public:
  // The thread starts inside the constructor and polls until the destructor stops it. No window
  // yet, or one already gone, is simply tried again at the next round.
  explicit TitleWatch(const wchar_t* window_class)
      : thread_([this, window_class] {
          while (!stop_) {
            if (HWND w = FindWindowW(window_class, nullptr)) {
              wchar_t title[128] = {};
              GetWindowTextW(w, title, 128);
              // A title without a rate is passed over, so it can't replace one that was already
              // caught.
              if (std::wcsstr(title, L" fps")) {
                std::lock_guard<std::mutex> hold(mutex_);
                title_ = title;
              }
            }
            // Sets how fine the watch is, about 20 looks a second, and how long the destructor may
            // have to wait for the thread.
            Sleep(50);
          }
        }) {}
  // The flag must be set before the join, or the join would never return; destroying a thread that
  // is still joinable would end the test program.
  ~TitleWatch() {
    stop_ = true;
    thread_.join();
  }
  // Returns a copy under the lock, since the thread is still polling when a test asks. Empty when
  // no title with a rate was seen.
  std::wstring Title() {
    std::lock_guard<std::mutex> hold(mutex_);
    return title_;
  }

 private:
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::wstring title_;
  // Declared last on purpose: members are built in this order, and the thread uses the three above
  // from its first moment.
  std::thread thread_;
};

class VideoFrames : public ::testing::TestWithParam<const char*> {};

TEST_P(VideoFrames, DeviceCreationStartsTheVideoAndFramesArePresented) {
  const bool game_b = std::string(GetParam()) == "dravik12";
  // Has to exist before the run: RunFrames returns the finished program's result, and by then the
  // window is gone.
  TitleWatch watch(game_b ? L"Dravik12Recomp" : L"VOSK12Recomp");
  const testkit::ProgramResult r = RunFrames(GetParam(), {{L"VOSK_PROFILE", L"1"}, {L"GV_STANDIN_FRAMES", L"400"}});
  ASSERT_TRUE(r.started);
  ASSERT_FALSE(r.timed_out) << r.output;
  EXPECT_EQ(r.exit_code, 0u) << r.output;
  const std::string& log = r.output;
  EXPECT_EQ(CountIn(log, "host video: CreateDevice -> device 4D000010"), 1u) << log;
  EXPECT_TRUE(std::regex_search(log, std::regex("host video: .+, swap chain 1280x720"))) << log;
  EXPECT_EQ(CountIn(log, "host video: vsync off, screen 0 Hz"), 1u) << log;
  EXPECT_EQ(CountIn(log, "host render: ready (0 translated shaders, 0 KB of DXIL)"), 1u) << log;
  EXPECT_GE(CountIn(log, " fps, 0 draws a second; "), 3u) << log;
  // The leading [1-9] refuses a line that reports 0 frames.
  EXPECT_TRUE(std::regex_search(log, std::regex("host video: [1-9][0-9]* frames presented in the last second")))
      << log;
  EXPECT_EQ(CountIn(log, "host video: no frame for"), 0u) << log;
  // The window's title names the game and its frame rate.
  const std::wregex title(game_b ? L"Dravik KRL 12 \\(recomp\\) - [0-9]+ fps" : L"VOSK Zevezira 12 \\(recomp\\) - [0-9]+ fps");
  EXPECT_TRUE(std::regex_match(watch.Title(), title)) << "title: " << std::string(watch.Title().begin(), watch.Title().end());
}

TEST_P(VideoFrames, AStallIsReportedOnce) {
  const testkit::ProgramResult r =
      RunFrames(GetParam(), {{L"GV_STANDIN_FRAMES", L"80"}, {L"GV_STANDIN_STALL_MS", L"4500"},
                             {L"GV_STANDIN_LINGER_MS", L"3500"}});
  ASSERT_FALSE(r.timed_out) << r.output;
  EXPECT_EQ(r.exit_code, 0u) << r.output;
  // An exact 1 catches a missing report as well as one repeated while the same stall goes on.
  EXPECT_EQ(CountIn(r.output, "host video: no frame for "), 1u) << r.output;
  EXPECT_EQ(CountIn(r.output, "host video: 2 s later, ring read "), 1u) << r.output;
  EXPECT_GE(CountIn(r.output, "thread 'gpu'"), 1u) << r.output;  // the stacks follow
}

TEST_P(VideoFrames, WithoutAWindowNothingStarts) {
  const testkit::ProgramResult r = RunFrames(GetParam(), {{L"VOSK_NOWINDOW", L"1"}, {L"GV_STANDIN_FRAMES", L"20"}});
  ASSERT_FALSE(r.timed_out) << r.output;
  EXPECT_EQ(r.exit_code, 0u) << r.output;
  EXPECT_EQ(CountIn(r.output, "host video: CreateDevice"), 0u) << r.output;  // not hooked
  EXPECT_EQ(CountIn(r.output, "swap chain"), 0u) << r.output;
  EXPECT_EQ(CountIn(r.output, "host render:"), 0u) << r.output;
  // The zero counts above would hold for an empty log too; this line shows that the program ran
  // and made frames.
  EXPECT_GE(CountIn(r.output, "gpu: frame "), 1u) << r.output;  // the frames still reach the GPU thread
}

INSTANTIATE_TEST_SUITE_P(Games, VideoFrames, ::testing::Values("vosk12", "dravik12"));

}  // namespace
