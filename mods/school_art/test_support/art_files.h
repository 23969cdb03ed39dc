// The addon files of the school art tests, written into this test program's
// addons folder before anything reads them (stadiums and the plain field are
// loaded once per process):
//   stadiums.txt    stadium 300 (picture 555), 301 (556)
//   logos12.bin     logo 5 (entry 4), one solid colour
//   plainfield.xpr  a 512 x 512 field: base level kPlainBaseBytes, then
//                   kPlainMipBytes of mips, texels of PlainFieldByte
#pragma once
#include <cstdint>
#include <vector>

#include "mods/school_art/field_copy.h"

namespace arttest {

constexpr uint32_t kAddonStadium = 300, kSecondAddonStadium = 301;
constexpr uint32_t kAddonPicture = 555, kSecondAddonPicture = 556;
constexpr uint32_t kLogoInFile = 5;
constexpr uint32_t kPlainBaseBytes = 0x40000, kPlainMipBytes = 0x15000;
constexpr uint32_t kPlainHeaderLength = 84;

// The plain field's fetch constant as the file holds it.
mods::FetchConstant PlainFieldFetch();
uint8_t PlainFieldByte(uint32_t texel_offset);
// A whole plain field file with this fetch constant and texel byte count.
std::vector<uint8_t> PlainFieldFile(const mods::FetchConstant& fetch, uint32_t texel_bytes);

}  // namespace arttest
