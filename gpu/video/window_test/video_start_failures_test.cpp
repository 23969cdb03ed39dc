// Each refused step of the video start logs its line and leaves the video
// unready; nothing after the step runs.
#include <gtest/gtest.h>

#include "gpu/renderer/renderer_state.h"
#include "gpu/video/video_objects.h"
#include "tests/support/log_capture.h"

namespace {

TEST(VideoStartFailures, EachStepSaysWhatFailed) {
  struct Case { VideoStep step; const char* line; } cases[] = {
      {VideoStep::Window, "host video: could not create the window"},
      {VideoStep::Interface, "host video: D3D12 is not available"},
      {VideoStep::Device, "host video: could not create a D3D12 device"},
      {VideoStep::SwapChain, "host video: could not create the swap chain"},
  };
  for (const Case& c : cases) {
    FailVideoStepForTests(c.step);
    testkit::LogCapture log;
    EXPECT_FALSE(StartVideo()) << c.line;
    EXPECT_EQ(log.Count(c.line), 1u) << log.Text();
    EXPECT_EQ(log.Count("host video: vsync"), 0u) << log.Text();
    EXPECT_EQ(log.Count("host render: ready"), 0u) << log.Text();
    EXPECT_FALSE(RendererReady());
    if (c.step == VideoStep::Window) {
      EXPECT_EQ(Video().window, nullptr);
    }
  }
  FailVideoStepForTests(VideoStep::None);
}

}  // namespace
