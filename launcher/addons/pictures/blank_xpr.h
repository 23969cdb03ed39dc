// The blank picture of the preview placeholders: an Xbox 360 resource file
// ("XPR2") of 0x100060 bytes, a 96-byte header of 24 big-endian words
// describing one 512 x 512 texture of 32-bit texels (format 8:8:8:8), then
// its 0x100000 texel bytes, all zero.
#pragma once
#include <cstdint>
#include <string>

namespace addons {

constexpr uint64_t kBlankXprSize = 0x100060;

std::string BlankXpr();

}  // namespace addons
