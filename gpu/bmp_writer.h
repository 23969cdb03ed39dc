// 32-bit BMP pictures of diagnostic captures (frames, resolves, textures):
// top-down rows (negative height), blue-green-red-alpha pixels, no padding.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr uint32_t kBmpHeaderBytes = 54;

// The 14-byte file header and the 40-byte information header.
std::vector<uint8_t> BmpHeader(uint32_t width, uint32_t height);

// Writes header and pixels (width x height words, each blue, green, red,
// alpha in address order) to path, first under a side name that is then
// moved into place. False when the file cannot be written (nothing is left
// behind).
bool WriteBmpFile(const std::wstring& path, uint32_t width, uint32_t height,
                  const uint32_t* pixels);
