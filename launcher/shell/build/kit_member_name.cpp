#include "launcher/shell/build/kit_member_name.h"

#include <array>
#include <string_view>

namespace {

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool IsDeviceName(std::string_view component) {
  // The device names apply to the part before the first dot, ignoring case.
  // Windows also ignores blanks between the device name and the dot.
  std::string_view stem = component.substr(0, component.find('.'));
  while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
  std::string upper;
  for (char c : stem) upper += Upper(c);
  static constexpr std::array<std::string_view, 6> kPlain = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
  for (std::string_view d : kPlain) {
    if (upper == d) return true;
  }
  if (upper.size() == 4 && (upper.compare(0, 3, "COM") == 0 || upper.compare(0, 3, "LPT") == 0)) {
    return upper[3] >= '0' && upper[3] <= '9';
  }
  return false;
}

bool ComponentAllowed(std::string_view component) {
  if (component.empty()) return false;
  const char last = component.back();
  if (last == '.' || last == ' ') return false;
  return !IsDeviceName(component);
}

}  // namespace

bool KitMemberNameAllowed(const std::string& name) {
  if (name.empty() || name.size() > kKitMaxNameLength) return false;
  if (name.size() >= 2 && name.find("..") != std::string::npos) return false;
  if (name.front() == '/') return false;
  for (char c : name) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || c == ':' || c == '\\' || c == '<' || c == '>' || c == '"' || c == '|' || c == '?' ||
        c == '*') {
      return false;
    }
  }
  size_t start = 0;
  for (;;) {
    const size_t slash = name.find('/', start);
    const std::string_view component =
        std::string_view(name).substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (!ComponentAllowed(component)) return false;
    if (slash == std::string::npos) return true;
    start = slash + 1;
  }
}
