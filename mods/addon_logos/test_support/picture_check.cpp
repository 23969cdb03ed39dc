/*
 * Reads and writes single RGBA pixels, builds one-colour pictures and compares two pictures for a
 * test. The comparison does nothing more when the bytes match; on a difference it writes both
 * pictures as BMP files and builds a message, with the place and values of the first differing
 * pixel when the sizes agree. Pixel values are 32-bit numbers with red in the top byte and alpha
 * in the lowest.
 */
#include "mods/addon_logos/test_support/picture_check.h"

#include <windows.h>

#include <filesystem>

#include "gpu/bmp_writer.h"

namespace logotest {

uint32_t PixelAt(const Bytes& picture, uint32_t x, uint32_t y, uint32_t width) {
  const uint8_t* p = &picture[(size_t{y} * width + x) * 4];
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

void SetPixel(Bytes& picture, uint32_t x, uint32_t y, uint32_t c, uint32_t width) {
  uint8_t* p = &picture[(size_t{y} * width + x) * 4];
  p[0] = static_cast<uint8_t>(c >> 24), p[1] = static_cast<uint8_t>(c >> 16);
  p[2] = static_cast<uint8_t>(c >> 8), p[3] = static_cast<uint8_t>(c);
}

Bytes SolidPicture(uint32_t c) {
  Bytes p(512 * 512 * 4);
  // The whole picture is treated as one row of 512 * 512 pixels, so k serves as x.
  for (uint32_t k = 0; k < 512 * 512; ++k) SetPixel(p, k, 0, c, 512 * 512);
  return p;
}

namespace {
void WriteBmp(const std::filesystem::path& file, const Bytes& picture, uint32_t width) {
  const uint32_t n = static_cast<uint32_t>(picture.size() / 4);
  std::vector<uint32_t> pixels(n);
  for (uint32_t k = 0; k < n; ++k) {
    const uint8_t* p = &picture[4 * size_t{k}];
    // Alpha moves from the last byte to the top one: 0xRRGGBBAA becomes 0xAARRGGBB.
    pixels[k] = uint32_t{p[3]} << 24 | uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
  }
  WriteBmpFile(file.wstring(), width, width ? n / width : 0, pixels.data());
}
}  // namespace

bool SamePicture(const Bytes& actual, const Bytes& expected, uint32_t width, const std::string& name,
                 std::string& why) {
  if (actual == expected) return true;
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const std::filesystem::path folder =
      std::filesystem::path(temp) / (L"gv_logos_" + std::to_wstring(GetCurrentProcessId()));
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  WriteBmp(folder / (name + "_actual.bmp"), actual, width);
  WriteBmp(folder / (name + "_expected.bmp"), expected, width);
  why = name + ": pictures differ (written to " + folder.string() + ")";
  // Returning here keeps the loop below from reading past the end of a shorter expected picture.
  if (actual.size() != expected.size()) {
    why += ", sizes " + std::to_string(actual.size()) + " and " + std::to_string(expected.size());
    return false;
  }
  for (size_t k = 0; k + 3 < actual.size(); k += 4) {
    if (std::equal(&actual[k], &actual[k] + 4, &expected[k])) continue;
    const size_t pixel = k / 4;
    char text[96];
    // Pixel 1030 at width 512 is named (6, 2); width 0 gives (0, 0) instead of a division by zero.
    snprintf(text, sizeof text, "; first at (%zu, %zu): %08X, expected %08X", width ? pixel % width : 0,
             width ? pixel / width : 0, PixelAt(actual, static_cast<uint32_t>(pixel), 0, 1u << 31),
             PixelAt(expected, static_cast<uint32_t>(pixel), 0, 1u << 31));
    why += text;
    break;
  }
  return false;
}

}  // namespace logotest
