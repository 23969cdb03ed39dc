/*
 * Builds and walks a bundle front to back, each successful ReadField leaving the position at the
 * next field.
 */
#include "launcher/online/bundles/bundle_fields.h"

void PutFieldLength(char* to, uint32_t n) {
  for (int i = 0; i < 4; ++i) to[i] = static_cast<char>((n >> (8 * i)) & 0xFF);
}

void AppendField(std::string& bundle, const std::string& field) {
  char length[4];
  PutFieldLength(length, static_cast<uint32_t>(field.size()));
  bundle.append(length, 4);
  bundle += field;
}

bool ReadField(const std::string& bundle, size_t* position, std::string* field) {
  const size_t at = *position;
  // The first test keeps the unsigned subtraction from wrapping. With 10 bytes and at 7, only 3
  // are left, too few for a length.
  if (at > bundle.size() || bundle.size() - at < 4) return false;
  uint32_t n = 0;
  // Without the unsigned char step a byte of 0x80 or more could sign-extend into the higher bits.
  for (int i = 0; i < 4; ++i) n |= static_cast<uint32_t>(static_cast<unsigned char>(bundle[at + i])) << (8 * i);
  if (bundle.size() - at - 4 < n) return false;
  field->assign(bundle, at + 4, n);
  *position = at + 4 + n;
  return true;
}
