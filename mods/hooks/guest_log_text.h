// How log lines quote guest strings and tags.
#pragma once
#include <cstdint>
#include <string>

namespace mods {

constexpr uint32_t kGuestLogTextMax = 200;

// At most 200 bytes of the guest string at address, up to its first NUL;
// "(null)" for an address below 0x10000. A string that runs into memory that
// is not committed stops before the first unreadable byte.
std::string GuestLogText(uint32_t address);

// A tag word printed from its least significant byte up (the word 0x4D414554
// prints "TEAM"); a byte outside 32..126 prints as ".".
std::string TagText(uint32_t tag);

}  // namespace mods
