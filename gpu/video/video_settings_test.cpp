/*
 * Checks the parsers against accepted and refused texts, then drives the adaptive vsync step with
 * an invented clock, so no test waits or needs a real screen. StepsUntilChange carries the clock
 * and the state from call to call, which lets one test walk through a drop and a return in order.
 */
#include "gpu/video/video_settings.h"

#include <gtest/gtest.h>

namespace {

TEST(VideoSettings, VsyncModeTakesExactWordsOnly) {
  struct Case { const char* text; VsyncMode want; } cases[] = {
      {"1", VsyncMode::On},   {"on", VsyncMode::On},   {"adaptive", VsyncMode::Adaptive},
      {"ON", VsyncMode::Off}, {"yes", VsyncMode::Off}, {"0", VsyncMode::Off},
      {"on ", VsyncMode::Off}, {"", VsyncMode::Off},   {nullptr, VsyncMode::Off}};
  for (const Case& c : cases) EXPECT_EQ(ParseVsyncMode(c.text), c.want) << (c.text ? c.text : "unset");
  EXPECT_STREQ(VsyncModeName(VsyncMode::Adaptive), "adaptive");
  EXPECT_STREQ(VsyncModeName(VsyncMode::Off), "off");
}

TEST(VideoSettings, FrameIntervalIsThirtyOnlyForThirty) {
  EXPECT_NEAR(ParseFrameIntervalMs("30"), 33.333, 0.001);
  EXPECT_NEAR(ParseFrameIntervalMs("60"), 16.667, 0.001);
  EXPECT_NEAR(ParseFrameIntervalMs("abc"), 16.667, 0.001);
  EXPECT_NEAR(ParseFrameIntervalMs(nullptr), 16.667, 0.001);
}

TEST(VideoSettings, WindowSizeKeepsWhatDoesNotParse) {
  struct Case { const char* text; int w, h; } cases[] = {
      {"1920x1080", 1920, 1080}, {"800", 800, 720}, {"x600", 1280, 720}, {nullptr, 1280, 720}};
  for (const Case& c : cases) {
    int w = 1280, h = 720;
    ParseWindowSize(c.text, &w, &h);
    EXPECT_EQ(w, c.w);
    EXPECT_EQ(h, c.h);
  }
}

// Presents every `ms` milliseconds until the answer changes; answers how
// many steps that took (0 = never within 200 steps).
int StepsUntilChange(AdaptiveVsync& s, int64_t& now, double ms, uint32_t hz, bool from) {
  // Each step leaves 0.8 of the distance to ms, about 1% after 20 steps, so 200 steps are ample to
  // show that a change never comes.
  for (int i = 1; i <= 200; ++i) {
    now += static_cast<int64_t>(ms * 1e6);
    if (AdaptiveVsyncStep(s, now, hz, 1000.0 / 60.0) != from) return i;
  }
  return 0;
}

TEST(VideoSettings, AdaptiveVsyncDropsAboveEighteenAndReturnsBelowSeventeen) {
  AdaptiveVsync s;
  int64_t now = 1000000000;
  EXPECT_TRUE(AdaptiveVsyncStep(s, now, 60, 1000.0 / 60.0));  // first step: the frame interval
  EXPECT_EQ(StepsUntilChange(s, now, 17.5, 60, true), 0);     // 17.5 ms stays below 18.0
  // From about 17.5 the smoothed time goes to 17.8 and then 18.04, so the second step drops vsync.
  EXPECT_GT(StepsUntilChange(s, now, 19.0, 60, true), 0);     // passes 18.0: vsync off
  EXPECT_GT(s.smoothed_ms, 18.0);
  EXPECT_EQ(StepsUntilChange(s, now, 17.3, 60, false), 0);    // 17.3 ms is not below 17.167
  // From about 17.3 one step gives 0.8 x 17.3 + 0.2 x 16.0 = 17.04, already below the return
  // threshold.
  EXPECT_GT(StepsUntilChange(s, now, 16.0, 60, false), 0);    // back on
  EXPECT_LT(s.smoothed_ms, 17.167);
}

TEST(VideoSettings, AdaptiveVsyncWithoutAScreenRateTargetsTheFrameInterval) {
  AdaptiveVsync s;
  // Not 0, because a previous_ns of 0 means that no step has been taken.
  int64_t now = 1;
  AdaptiveVsyncStep(s, now, 0, 1000.0 / 60.0);
  EXPECT_GT(StepsUntilChange(s, now, 19.0, 0, true), 0);
  AdaptiveVsync slow;  // a 30 Hz screen: 33.3 ms frames are on time
  now = 1;
  AdaptiveVsyncStep(slow, now, 30, 1000.0 / 60.0);
  // The target is the screen's 33.3 ms, not the 16.67 ms interval, so the limit is 36.0 and 33.0
  // never reaches it.
  EXPECT_EQ(StepsUntilChange(slow, now, 33.0, 30, true), 0);
  // A long stall counts as 100 ms at most.
  AdaptiveVsync stall;
  now = 1;
  AdaptiveVsyncStep(stall, now, 60, 1000.0 / 60.0);
  AdaptiveVsyncStep(stall, now + 5000000000LL, 60, 1000.0 / 60.0);
  EXPECT_NEAR(stall.smoothed_ms, 0.8 * (1000.0 / 60.0) + 0.2 * 100.0, 1e-9);
}

}  // namespace
