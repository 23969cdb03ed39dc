/*
 * Widens byte strings and picks single values out of line-based text, keeping no state between
 * calls.
 */
#include "launcher/online/relay/relay_text.h"

std::wstring WidenAscii(const std::string& text) {
  std::wstring wide;
  wide.reserve(text.size());
  // The signed char cast gives the same result whether the compiler's char is signed or not: 0x80
  // becomes 0xFF80.
  for (char c : text) wide.push_back(static_cast<wchar_t>(static_cast<signed char>(c)));
  return wide;
}

std::string LineValue(const std::string& text, const std::string& prefix) {
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    if (end - start >= prefix.size() && text.compare(start, prefix.size(), prefix) == 0) {
      return text.substr(start + prefix.size(), end - start - prefix.size());
    }
    if (end == text.size()) break;
    start = end + 1;
  }
  return {};
}
