// A school's logo choice as the word its uniform row keeps in 'AADP':
// bits 0-8 the logo, 9-14 colour 1, 15-20 colour 2, 21 the helmet logo,
// 22-23 the shoulder logo, 24 the midfield logo.
#pragma once
#include <cstdint>

#include "mods/addon_logos/logo_picture.h"

namespace mods {

uint32_t EncodeLogoChoice(const CustomLogoChoice& c);

}  // namespace mods
