// The 8 key bytes of an archive entry from the 16 lower-case hex digits a
// build setting gives them in (stored byte order).
#pragma once
#include <string>

namespace addons {

inline std::string KeyFromHex(const char (&hex)[17]) {
  auto digit = [](char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
  std::string key;
  for (int i = 0; i < 16; i += 2) key.push_back(char(digit(hex[i]) << 4 | digit(hex[i + 1])));
  return key;
}

}  // namespace addons
