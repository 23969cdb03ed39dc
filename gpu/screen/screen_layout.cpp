/*
 * Works out in whole pixels where the picture, its black bars and the overlay go. PlaceScreen
 * comes first, as the other two start from its result; nothing is stored between calls.
 */
#include "gpu/screen/screen_layout.h"

#include <algorithm>

namespace {
// Adding a half and truncating rounds halves up, but only for values not below zero, as sizes are.
int32_t Rounded(float value) { return static_cast<int32_t>(value + 0.5f); }
}  // namespace

ScreenPlacement PlaceScreen(uint32_t source_width, uint32_t source_height, uint32_t target_width,
                            uint32_t target_height) {
  ScreenPlacement p;
  p.scale = std::min(static_cast<float>(target_width) / static_cast<float>(source_width),
                     static_cast<float>(target_height) / static_cast<float>(source_height));
  p.width = Rounded(static_cast<float>(source_width) * p.scale);
  p.height = Rounded(static_cast<float>(source_height) * p.scale);
  // An odd leftover puts the extra pixel on the right or bottom.
  p.x = (static_cast<int32_t>(target_width) - p.width) / 2;
  p.y = (static_cast<int32_t>(target_height) - p.height) / 2;
  return p;
}

uint32_t PlaceBars(const ScreenPlacement& screen, uint32_t target_width, uint32_t target_height, ScreenBar bars[4]) {
  const int32_t w = static_cast<int32_t>(target_width), h = static_cast<int32_t>(target_height);
  // The picture's rectangle, cut to the target.
  const int32_t left = std::clamp(screen.x, 0, w), right = std::clamp(screen.x + screen.width, left, w);
  const int32_t top = std::clamp(screen.y, 0, h), bottom = std::clamp(screen.y + screen.height, top, h);
  // Top and bottom bars take the full width and the side bars only the rows between, so corners
  // are not covered twice.
  const ScreenBar all[4] = {{0, 0, w, top}, {0, bottom, w, h}, {0, top, left, bottom}, {right, top, w, bottom}};
  uint32_t count = 0;
  for (const ScreenBar& b : all)
    if (b.right > b.left && b.bottom > b.top) bars[count++] = b;
  return count;
}

OverlayPlacement PlaceOverlay(const ScreenPlacement& screen, uint32_t source_width, uint32_t overlay_width,
                              uint32_t overlay_height) {
  OverlayPlacement o;
  // A 640 wide source shown at scale 2 gives 2 * 640 / 1280 = 1, the same as a 1280 wide source at
  // scale 1.
  o.scale = screen.scale * static_cast<float>(source_width) / 1280.0f;
  o.width = Rounded(static_cast<float>(overlay_width) * o.scale);
  o.height = Rounded(static_cast<float>(overlay_height) * o.scale);
  o.x = screen.x + (screen.width - o.width) / 2;
  o.y = screen.y + (screen.height - o.height) / 2;
  return o;
}
