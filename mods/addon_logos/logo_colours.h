// The colours a custom school's logo is painted with. Colour numbers are the
// options of the game's colour setting: 0 the default, 1 .. the length of
// the colour list its entries, otherwise up to 26 a row of the fixed table,
// beyond that grey.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace mods {

struct NamedColour {
  const char* name;
  uint32_t rgb;  // 0xRRGGBB
};
constexpr uint32_t kColourTableRows = 26;
extern const NamedColour kColourTable[kColourTableRows];

constexpr uint32_t kDefaultColour1 = 0x96141E;
constexpr uint32_t kDefaultColour2 = 0xE6B428;
constexpr uint32_t kOutOfRangeColour = 0x808080;

// Replaces the list of the colour options (0xRRGGBB in option order). The
// settings page rebuilds it while other threads make logo pictures, so the
// list is kept under a mutex of its own.
void SetLogoColourList(std::vector<uint32_t> colours);
std::vector<uint32_t> LogoColourListCopy();
size_t LogoColourListSize();

// The colour of number n; `second` picks the default of colour 2 for n = 0.
uint32_t LogoColourOf(uint32_t n, bool second);

}  // namespace mods
