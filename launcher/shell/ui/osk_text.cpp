/*
 * Edits and masks UTF-8 text by telling continuation bytes from the bytes that begin a character.
 */
#include "launcher/shell/ui/osk_text.h"

#include <cstring>

namespace {
// Continuation bytes have the top bits 10: 0xA9 & 0xC0 is 0x80, while the lead byte 0xC3 gives
// 0xC0.
bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }
}  // namespace

bool AppendToBuffer(char* buffer, size_t size, const char* text, size_t len) {
  const size_t used = std::strlen(buffer);
  if (used + len + 1 > size) return false;
  std::memcpy(buffer + used, text, len);
  buffer[used + len] = '\0';
  return true;
}

void DeleteLastCharacter(char* buffer) {
  size_t end = std::strlen(buffer);
  while (end > 0 && IsContinuation(static_cast<unsigned char>(buffer[end - 1]))) --end;
  if (end > 0) --end;
  buffer[end] = '\0';
}

std::string MaskedText(const char* text) {
  std::string out;
  for (const char* p = text; *p; ++p) {
    if (!IsContinuation(static_cast<unsigned char>(*p))) out += '*';
  }
  return out;
}
