/*
 * Converts the three-pointer text object between guest memory and host values, with the big-endian
 * words at offsets 0, 4 and 8.
 */
#include "mods/hooks/guest_text_object.h"

#include "mods/hooks/guest_peek.h"
#include "runtime/memory/guest_bytes.h"
#include "runtime/memory/guest_memory.h"

namespace mods {

void WriteGuestTextObject(uint32_t object, uint32_t text, uint32_t length) {
  StoreBE32(GuestToHost(object), text);
  StoreBE32(GuestToHost(object + 4), text + length);
  // For an empty text this lies one past end, since end equals text.
  StoreBE32(GuestToHost(object + 8), text + 1);
}

bool ReadGuestTextObject(uint32_t object, GuestTextObject& out) {
  uint8_t bytes[kGuestTextObjectBytes];
  if (!PeekGuestBytes(object, bytes, sizeof bytes)) return false;
  out = {LoadBE32(bytes), LoadBE32(bytes + 4), LoadBE32(bytes + 8)};
  return true;
}

}  // namespace mods
