// Reading a guest text that the game hands a hook, without ever faulting:
// only committed bytes are read.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace mods {

// The text at address up to its NUL, when a NUL comes within the first
// `max` bytes and every byte up to it is committed; false (out empty) else.
bool ReadGuestText(uint32_t address, uint32_t max, std::string& out);
// The same without a copy: the host address of the text and its length, or
// null.
const char* FindGuestText(uint32_t address, uint32_t max, size_t& length);

}  // namespace mods
