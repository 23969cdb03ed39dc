// XPR2 files, the console's packed-resource format holding one GPU texture,
// and the host picture they convert to and from: 512 x 512 pixels of red,
// green, blue and alpha bytes, rows from the top. An empty vector stands for
// no picture.
#pragma once
#include <cstdint>
#include <vector>

namespace mods {

constexpr uint32_t kPictureSide = 512;
constexpr uint32_t kPictureBytes = kPictureSide * kPictureSide * 4;  // 0x100000
constexpr uint32_t kXprHeaderBytes = 96;
constexpr uint32_t kXprPictureFileBytes = kXprHeaderBytes + kPictureBytes;  // 0x100060

// The picture an XPR2 file holds (32-bit colour or DXT1/3/5, linear or
// tiled, any byte order), scaled to 512 x 512 by nearest sampling; empty for
// a short, unsupported or truncated file.
std::vector<uint8_t> DecodeXprPicture(const std::vector<uint8_t>& file);
// The same into `picture`, reusing its storage (no allocation for a
// 512 x 512 texture once it has held a picture); false, and `picture`
// emptied, where the other gives an empty picture.
bool DecodeXprPicture(const std::vector<uint8_t>& file, std::vector<uint8_t>& picture);

// The XPR2 file of a picture (at least kPictureBytes): the fixed 96-byte
// header, then the texels linear, 32-bit colour, bytes reversed in each word.
// Always kXprPictureFileBytes long.
std::vector<uint8_t> MakeXprPicture(const std::vector<uint8_t>& picture);
// The same into `file`, reusing its storage.
void MakeXprPicture(const std::vector<uint8_t>& picture, std::vector<uint8_t>& file);

}  // namespace mods
