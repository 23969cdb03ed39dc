/*
 * Checks that the size search returns a font size whose text fits the given width but would
 * overflow it if enlarged by three percent, and that text which already fits keeps the requested
 * size.
 */
#include "launcher/shell/ui/screen_style.h"

#include <gtest/gtest.h>

#include <cfloat>

#include "launcher/shell/ui/test_support/launcher_frame_fixture.h"

namespace {

float WidthAt(ImFont* font, float size, const char* text) { return font->CalcTextSizeA(size, FLT_MAX, 0, text).x; }

TEST(FittingFontSize, TooWideTextGetsTheLargestSizeThatFits) {
  LauncherFrame frame;
  frame.Frames(1);
  ImFont* font = frame.state.title_font;
  const struct {
    const char* text;
    float width;
  } cases[] = {{"VOSK Zevezira 12", 306}, {"VOSK Zevezira 12", 150}, {"Dravik KRL 12 and a much longer name", 306}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Guards the case itself: text that already fitted at 46 would make the checks below
    // meaningless.
    ASSERT_GT(WidthAt(font, 46, c.text), c.width);
    const float size = screen::FittingFontSize(font, 46, c.width, c.text);
    EXPECT_LT(size, 46);
    EXPECT_LE(WidthAt(font, size, c.text), c.width);
    EXPECT_GT(WidthAt(font, size * 1.03f, c.text), c.width);
  }
  EXPECT_EQ(screen::FittingFontSize(font, 46, 306, "Short"), 46);
}

}  // namespace
