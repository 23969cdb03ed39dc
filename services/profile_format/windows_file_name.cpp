/*
 * Decides byte by byte whether a name can be a Windows file name. IsWindowsFileName refuses empty
 * and dot names, then single bytes, then a bad ending, and leaves the device names to
 * IsWindowsDeviceName. Case folding covers ASCII only, so the locale has no influence.
 */
#include "services/profile_format/windows_file_name.h"

#include <array>

namespace {

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Only text is folded; upper must already be in upper case.
bool EqualsUpper(std::string_view text, std::string_view upper) {
  if (text.size() != upper.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (Upper(text[i]) != upper[i]) return false;
  }
  return true;
}

bool IsRefusedByte(unsigned char c) {
  if (c < 0x20 || c == 0x7F) return true;
  switch (c) {
    case '\\': case '/': case ':': case '*': case '?': case '"': case '<': case '>': case '|':
      return true;
    default:
      return false;
  }
}

// Takes an unsigned char because a signed char holding B9 would be negative and never equal 0xB9.
bool IsDeviceDigit(unsigned char c) {
  return (c >= '0' && c <= '9') || c == 0xB9 || c == 0xB2 || c == 0xB3;
}

}  // namespace

bool IsWindowsDeviceName(std::string_view name) {
  // Without a dot, find gives npos and the whole name is kept. "nul .txt" gives "nul ", and the
  // loop below removes the blank.
  std::string_view stem = name.substr(0, name.find('.'));
  while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
  static constexpr std::array<std::string_view, 6> kPlain = {"CON", "PRN",    "AUX",
                                                             "NUL", "CONIN$", "CONOUT$"};
  for (std::string_view device : kPlain) {
    if (EqualsUpper(stem, device)) return true;
  }
  // The size test comes first so that stem[3] exists.
  return stem.size() == 4 && IsDeviceDigit(static_cast<unsigned char>(stem[3])) &&
         (EqualsUpper(stem.substr(0, 3), "COM") || EqualsUpper(stem.substr(0, 3), "LPT"));
}

bool IsWindowsFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name) {
    if (IsRefusedByte(static_cast<unsigned char>(c))) return false;
  }
  if (name.back() == '.' || name.back() == ' ') return false;
  return !IsWindowsDeviceName(name);
}
