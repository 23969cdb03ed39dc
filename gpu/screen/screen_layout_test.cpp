// The placement of the scaled screen and of the overlay.
#include "gpu/screen/screen_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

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

// The bars and the picture cover every pixel of the target exactly once.
TEST(PlaceBars, CoverWhatThePictureLeavesOnce) {
  struct Case {
    uint32_t sw, sh, tw, th, bars;
  } cases[] = {
      {1280, 720, 1920, 1200, 2},  // above and below
      {1280, 720, 1920, 1080, 0},  // the picture fills the target
      {1280, 720, 1000, 1000, 2},
      {1280, 720, 2560, 720, 2},   // left and right
      {640, 480, 1280, 720, 2},
      {1280, 720, 1283, 720, 2},   // bars of one and two pixels
      {1280, 720, 1, 1, 0},
  };
  for (const Case& c : cases) {
    const ScreenPlacement p = PlaceScreen(c.sw, c.sh, c.tw, c.th);
    ScreenBar bars[4];
    const uint32_t n = PlaceBars(p, c.tw, c.th, bars);
    EXPECT_EQ(n, c.bars) << c.tw << "x" << c.th;
    std::vector<uint8_t> covered(size_t{c.tw} * c.th, 0);
    auto cover = [&](int32_t l, int32_t t, int32_t r, int32_t b) {
      for (int32_t y = std::max(t, 0); y < std::min(b, static_cast<int32_t>(c.th)); ++y)
        for (int32_t x = std::max(l, 0); x < std::min(r, static_cast<int32_t>(c.tw)); ++x) ++covered[size_t(y) * c.tw + x];
    };
    cover(p.x, p.y, p.x + p.width, p.y + p.height);
    for (uint32_t i = 0; i < n; ++i) {
      EXPECT_LT(bars[i].left, bars[i].right);
      EXPECT_LT(bars[i].top, bars[i].bottom);
      cover(bars[i].left, bars[i].top, bars[i].right, bars[i].bottom);
    }
    EXPECT_EQ(std::count(covered.begin(), covered.end(), 1), static_cast<std::ptrdiff_t>(covered.size()))
        << c.tw << "x" << c.th;
  }
  // A picture placed partly outside the target leaves bars inside it only.
  ScreenBar bars[4];
  ScreenPlacement off;
  off.x = -10;
  off.y = 5;
  off.width = 100;
  off.height = 100;
  ASSERT_EQ(PlaceBars(off, 50, 50, bars), 1u);
  EXPECT_EQ(bars[0].left, 0);
  EXPECT_EQ(bars[0].top, 0);
  EXPECT_EQ(bars[0].right, 50);
  EXPECT_EQ(bars[0].bottom, 5);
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
