// Which names of disc entries may become file and folder names on the PC.
// The import copies every listed file under its disc path, so a name must
// stay inside its folder and must mean a plain file to Windows.
#include <array>
#include <string_view>

#include "launcher/shell/disc/xbox_image.h"

namespace iso {
namespace {

bool IsRefusedByte(unsigned char c) {
  if (c < 0x20 || c == 0x7F) return true;  // zero byte and control characters
  switch (c) {
    case '/':
    case '\\':
    case ':':
    case '*':
    case '?':
    case '"':
    case '<':
    case '>':
    case '|':
      return true;
    default:
      return false;
  }
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (FoldCase(a[i]) != FoldCase(b[i])) return false;
  }
  return true;
}

// Windows opens a device instead of a file for these names, whatever the
// extension ("nul.txt" is the null device too).
bool IsDeviceName(std::string_view name) {
  std::string_view base = name.substr(0, name.find('.'));
  while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
  static constexpr std::array<std::string_view, 4> kPlain = {"con", "prn", "aux", "nul"};
  for (auto device : kPlain) {
    if (EqualsIgnoringCase(base, device)) return true;
  }
  if (base.size() == 4 && base[3] >= '1' && base[3] <= '9' &&
      (EqualsIgnoringCase(base.substr(0, 3), "com") ||
       EqualsIgnoringCase(base.substr(0, 3), "lpt"))) {
    return true;
  }
  return false;
}

}  // namespace

char FoldCase(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

std::string FoldCase(const std::string& text) {
  std::string out = text;
  for (char& c : out) c = FoldCase(c);
  return out;
}

bool IsAllowedEntryName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name) {
    if (IsRefusedByte(static_cast<unsigned char>(c))) return false;
  }
  // Windows drops a trailing dot or blank, which would make the copied file
  // another file than the listed one.
  if (name.back() == '.' || name.back() == ' ') return false;
  return !IsDeviceName(name);
}

}  // namespace iso
