// The 512 x 512 RGBA logo picture of a custom school's logo choice, from
// whichever addon file holds that logo number:
//   1 .. 200 the game's own team logos (logos12.bin, id = number - 1),
//   201 .. 323 the 2007 logos (logos07.bin, which holds 204 .. 323),
//   324 and up the 2009 logos (logos09.bin).
#pragma once
#include <cstdint>
#include <vector>

namespace mods {

struct CustomLogoChoice {
  uint32_t logo = 0;     // 0: none
  uint32_t colour1 = 0;  // colour numbers (LogoColourOf)
  uint32_t colour2 = 0;
  uint32_t helmet = 0;    // 0 or 1
  uint32_t shoulder = 0;  // 0 .. 2
  uint32_t midfield = 0;  // 0 or 1
};

constexpr uint32_t kLastTeamLogo = 200;
constexpr uint32_t kLast2007Logo = 323;

// RGBA bytes, rows from the top, or empty when the logo can't be had.
std::vector<uint8_t> MakeLogoPicture(const CustomLogoChoice& choice);

// The alpha of a 2009 picture made hard-edged: below 72 clear, above 200
// opaque, a linear ramp between.
uint8_t MapLogoAlpha(uint8_t alpha);
// A 2009 colour mask: channel 0 weighs colour 1, channel 1 colour 2 and, when
// any pixel is not opaque, channel 3 white; the weights' sum is the alpha.
void MixColourMask(std::vector<uint8_t>& picture, uint32_t colour1, uint32_t colour2);

}  // namespace mods
