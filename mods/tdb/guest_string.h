// Host texts placed in guest memory for the game: query texts and string
// buffers, made once and kept for the life of the process.
#pragma once
#include <cstdint>
#include <string_view>

namespace tdb {

using GuestAllocator = uint32_t (*)(uint32_t size, uint32_t alignment);

// max(text length + 1, minimum) zeroed bytes, 16-byte aligned, from the
// runtime heap, holding the text and its NUL; 0 (nothing written) when the
// heap has no room.
uint32_t MakeGuestString(std::string_view text, uint32_t minimum = 0);
// The same with another allocator (zero-filled blocks).
uint32_t MakeGuestStringWith(GuestAllocator allocate, std::string_view text, uint32_t minimum);

}  // namespace tdb
