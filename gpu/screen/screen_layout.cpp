#include "gpu/screen/screen_layout.h"

#include <algorithm>

namespace {
int32_t Rounded(float value) { return static_cast<int32_t>(value + 0.5f); }
}  // namespace

ScreenPlacement PlaceScreen(uint32_t source_width, uint32_t source_height, uint32_t target_width,
                            uint32_t target_height) {
  ScreenPlacement p;
  p.scale = std::min(static_cast<float>(target_width) / static_cast<float>(source_width),
                     static_cast<float>(target_height) / static_cast<float>(source_height));
  p.width = Rounded(static_cast<float>(source_width) * p.scale);
  p.height = Rounded(static_cast<float>(source_height) * p.scale);
  p.x = (static_cast<int32_t>(target_width) - p.width) / 2;
  p.y = (static_cast<int32_t>(target_height) - p.height) / 2;
  return p;
}

OverlayPlacement PlaceOverlay(const ScreenPlacement& screen, uint32_t source_width, uint32_t overlay_width,
                              uint32_t overlay_height) {
  OverlayPlacement o;
  o.scale = screen.scale * static_cast<float>(source_width) / 1280.0f;
  o.width = Rounded(static_cast<float>(overlay_width) * o.scale);
  o.height = Rounded(static_cast<float>(overlay_height) * o.scale);
  o.x = screen.x + (screen.width - o.width) / 2;
  o.y = screen.y + (screen.height - o.height) / 2;
  return o;
}
