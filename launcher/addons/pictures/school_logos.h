// logos12.bin, the logos of game A's own schools (little-endian):
//   0 "LG12", 4 u32 entry count n,
//   8 n entries in ascending id order: u32 picture id (0 to 199), then the
//     picture of exactly 0x60060 bytes (the unpacked library entry).
// The host's reader walks it entry by entry, relying on the fixed size.
#pragma once
#include <cstdint>
#include <string>

#include "launcher/addons/archive/archive.h"

namespace addons {

constexpr uint64_t kSchoolLogoSize = 0x60060;
constexpr uint32_t kLastSchoolLogo = 199;

// The file's bytes from the teamlogos library of the installed
// qkl_fe2ig.AST: every entry of id 0..199 and unpacked size 0x60060 (a later
// entry of an id wins). Fails "a file is missing: NAME" and with the reader's
// and unpacker's messages.
std::string MakeSchoolLogos(const Archive& fe2ig);

}  // namespace addons
