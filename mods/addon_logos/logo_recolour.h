// Repaints a logo picture in a school's two colours: the logo's one or two
// dominant saturated colours are found, and every saturated pixel moves
// toward the school colour of its area while keeping its brightness, so
// outlines, shading and grey lettering survive.
#pragma once
#include <cstdint>
#include <vector>

namespace mods {

// `picture`: RGBA bytes, rows from the top (any pixel count). `colours`:
// the two colour numbers (LogoColourOf); number 0 leaves its area as it is,
// and with both 0 nothing changes.
void RecolourLogo(std::vector<uint8_t>& picture, const uint32_t colours[2]);

}  // namespace mods
