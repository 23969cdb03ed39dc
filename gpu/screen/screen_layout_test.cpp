// The placement of the scaled screen and of the overlay.
#include "gpu/screen/screen_layout.h"

#include <gtest/gtest.h>

namespace {

TEST(PlaceScreen, LetterboxesByTheSmallerRatio) {
  struct Case {
    uint32_t sw, sh, tw, th;
    float scale;
    int32_t x, y, w, h;
  } cases[] = {
      {1280, 720, 1920, 1200, 1.5f, 0, 60, 1920, 1080},        // bars above and below
      {1280, 720, 1000, 1000, 0.78125f, 0, 218, 1000, 563},    // 562.5 rounds up
      {1280, 720, 1280, 720, 1.0f, 0, 0, 1280, 720},           // same size (the prompt's case)
      {1280, 720, 1000, 600, 0.78125f, 0, 18, 1000, 563},
      {1280, 720, 2560, 720, 1.0f, 640, 0, 1280, 720},         // bars left and right
      {640, 480, 1280, 720, 1.5f, 160, 0, 960, 720},
  };
  for (const Case& c : cases) {
    const ScreenPlacement p = PlaceScreen(c.sw, c.sh, c.tw, c.th);
    EXPECT_FLOAT_EQ(p.scale, c.scale) << c.tw << "x" << c.th;
    EXPECT_EQ(p.x, c.x) << c.tw << "x" << c.th;
    EXPECT_EQ(p.y, c.y) << c.tw << "x" << c.th;
    EXPECT_EQ(p.width, c.w) << c.tw << "x" << c.th;
    EXPECT_EQ(p.height, c.h) << c.tw << "x" << c.th;
  }
}

TEST(PlaceOverlay, HalfTheGamePictureWideAndCentred) {
  struct Case {
    uint32_t sw, sh, tw, th;
    int32_t x, y, w, h;
  } cases[] = {
      {1280, 720, 1280, 720, 320, 260, 640, 200},
      {1280, 720, 1920, 1200, 480, 450, 960, 300},
      {1280, 720, 1000, 1000, 250, 421, 500, 156},
      {640, 360, 1280, 720, 320, 260, 640, 200},  // a smaller front scaled up: same on screen
  };
  for (const Case& c : cases) {
    const ScreenPlacement s = PlaceScreen(c.sw, c.sh, c.tw, c.th);
    const OverlayPlacement o = PlaceOverlay(s, c.sw, 640, 200);
    EXPECT_EQ(o.x, c.x) << c.tw << "x" << c.th;
    EXPECT_EQ(o.y, c.y) << c.tw << "x" << c.th;
    EXPECT_EQ(o.width, c.w) << c.tw << "x" << c.th;
    EXPECT_EQ(o.height, c.h) << c.tw << "x" << c.th;
  }
}

}  // namespace
