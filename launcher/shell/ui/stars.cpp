/*
 * Draws a rating as two layers per star: a whole empty star, then a filled one clipped to the
 * share of it that the value covers.
 */
#include "launcher/shell/ui/stars.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr ImU32 kEmpty = 0xFF5A524B;
constexpr ImU32 kFilled = 0xFF32C8FF;

void StarPolygon(ImDrawList* draw, ImVec2 centre, float size, ImU32 colour) {
  DrawStarPolygon(draw, centre, 0.52f * size, 0.21f * size, colour);
}

}  // namespace

void DrawStarPolygon(ImDrawList* draw, ImVec2 centre, float outer, float inner, ImU32 colour) {
  ImVec2 points[10];
  for (int k = 0; k < 10; ++k) {
    const float radius = k % 2 == 0 ? outer : inner;
    const float angle = static_cast<float>(k) * 0.6283185f;  // 36 degrees clockwise from the top
    points[k] = ImVec2(centre.x + radius * std::sin(angle), centre.y - radius * std::cos(angle));
  }
  draw->AddConcavePolyFilled(points, 10, colour);
}

void DrawStars(ImDrawList* draw, ImVec2 top_left, float size, double value) {
  for (int i = 0; i < 5; ++i) {
    const ImVec2 centre(top_left.x + (1.15f * i + 0.5f) * size, top_left.y + 0.5f * size);
    StarPolygon(draw, centre, size, kEmpty);
    // For a value of 3.5, stars 0 to 2 give 1, star 3 gives 0.5 and star 4 is clamped to 0.
    const float fill = static_cast<float>(std::clamp(value - i, 0.0, 1.0));
    if (fill <= 0) continue;
    // The band starts 0.55 sizes left of the centre, just beyond the outer radius of 0.52, so a
    // full star keeps its points.
    const float left = centre.x - 0.55f * size;
    draw->PushClipRect(ImVec2(left, top_left.y - size), ImVec2(left + fill * 1.1f * size, top_left.y + 2 * size),
                       true);
    StarPolygon(draw, centre, size, kFilled);
    draw->PopClipRect();
  }
}
