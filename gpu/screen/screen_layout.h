// Where the scaled screen and the quit prompt's overlay land in a swap-chain
// texture: the picture scaled by the smaller of the two size ratios and
// centred (black bars on the other axis), the overlay scaled with the game
// picture as if it were 1280 wide and centred on it.
#pragma once
#include <cstdint>

struct ScreenPlacement {
  float scale = 0;  // swap-chain pixels per source texel
  int32_t x = 0, y = 0, width = 0, height = 0;
};

// source w x h into a target tw x th (all above 0).
ScreenPlacement PlaceScreen(uint32_t source_width, uint32_t source_height, uint32_t target_width,
                            uint32_t target_height);

// The black bars around a placed picture: the parts of the target outside
// it, as rectangles (right and bottom exclusive). Together with the picture
// they cover the target once; a picture that fills the target has none.
struct ScreenBar {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// Up to four bars into `bars`; answers how many.
uint32_t PlaceBars(const ScreenPlacement& screen, uint32_t target_width, uint32_t target_height, ScreenBar bars[4]);

struct OverlayPlacement {
  float scale = 0;  // swap-chain pixels per overlay texel
  int32_t x = 0, y = 0, width = 0, height = 0;
};

// An overlay of w x h texels over a picture placed by `screen` from a source
// `source_width` wide.
OverlayPlacement PlaceOverlay(const ScreenPlacement& screen, uint32_t source_width, uint32_t overlay_width,
                              uint32_t overlay_height);
