#include "launcher/addons/pictures/blank_xpr.h"

#include "launcher/addons/archive/byte_routines.h"

namespace addons {
namespace {

// The header words in file order.
constexpr uint32_t kHeaderWords[24] = {
    0x58505232,  // "XPR2"
    0x54,        // header bytes after the first 12: the data starts at byte 96
    0x00100000,  // data bytes
    1,           // resource count
    0x54583244,  // "TX2D": a 2D texture
    0x20,        // descriptor offset from byte 12 (byte 44)
    0x34,        // descriptor size
    0x18,        // name offset from byte 12 (byte 36)
    0,
    0x7374724E, 0x616D6500,  // "strName" and its zero byte
    // The texture descriptor's first seven words.
    3, 1, 0, 0, 0, 0xFFFF0000, 0xFFFF0000,
    // The fetch constant: format 6 (8:8:8:8), width - 1 and height - 1 = 511.
    0x04000002, 0x00000086, 0x003FE1FF, 0x00000D10, 0x00000000, 0x00000200,
};

}  // namespace

std::string BlankXpr() {
  std::string out;
  out.reserve(size_t(kBlankXprSize));
  for (uint32_t word : kHeaderWords) AppendBigEndian(out, word);
  out.append(size_t(kBlankXprSize) - out.size(), '\0');
  return out;
}

}  // namespace addons
