/*
 * Packs a logo choice into one word, masking each part so that none spills into the next.
 */
#include "mods/school_apply/logo_word.h"

namespace mods {

uint32_t EncodeLogoChoice(const CustomLogoChoice& c) {
  return (c.logo & 0x1FF) | (c.colour1 & 0x3F) << 9 | (c.colour2 & 0x3F) << 15 | (c.helmet & 1) << 21 |
         (c.shoulder & 3) << 22 | (c.midfield & 1) << 24;
}

}  // namespace mods
