// The game's text object: three big-endian guest addresses, the text's
// first character, the end of the text (its NUL) and the second character.
// The jersey-text functions take a text in this form.
#pragma once
#include <cstdint>

namespace mods {

constexpr uint32_t kGuestTextObjectBytes = 12;

struct GuestTextObject {
  uint32_t start, end, second;
};

// {text, text + length, text + 1} written at `object` (committed, 12 bytes).
void WriteGuestTextObject(uint32_t object, uint32_t text, uint32_t length);
// The object at `object`; false when it isn't committed.
bool ReadGuestTextObject(uint32_t object, GuestTextObject& out);

}  // namespace mods
