// Reading guest memory that the game points diagnostics at, without ever
// faulting: only committed pages are read, anything else reads as 0.
#pragma once
#include <cstdint>

namespace mods {

// The big-endian word at address, 0 when any of its bytes is not committed.
uint32_t PeekGuestWord(uint32_t address);
// Copies size bytes when all are committed; false (and nothing copied) else.
bool PeekGuestBytes(uint32_t address, void* out, uint32_t size);

}  // namespace mods
