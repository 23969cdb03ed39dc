// Pixel comparison of logo pictures for the tests: on a mismatch both
// pictures go into a BMP file each in a temporary folder that is kept.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace logotest {

using Bytes = std::vector<uint8_t>;

// Pixel (x, y) of a 512 x 512 RGBA picture as 0xRRGGBBAA.
uint32_t PixelAt(const Bytes& picture, uint32_t x, uint32_t y, uint32_t width = 512);
// A 512 x 512 picture of one RGBA colour.
Bytes SolidPicture(uint32_t rrggbbaa);
void SetPixel(Bytes& picture, uint32_t x, uint32_t y, uint32_t rrggbbaa, uint32_t width = 512);

// Whether the two pictures are the same; when not, writes NAME_actual.bmp and
// NAME_expected.bmp and adds their folder and the first difference to `why`.
bool SamePicture(const Bytes& actual, const Bytes& expected, uint32_t width, const std::string& name,
                 std::string& why);

}  // namespace logotest
