// Which names of disc entries may become file and folder names on the PC.
// The import copies every listed file under its disc path, so a name must
// stay inside its folder and must mean a plain file to Windows.
#include "launcher/shell/disc/xbox_image.h"
#include "services/profile_format/windows_file_name.h"

namespace iso {

char FoldCase(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

std::string FoldCase(const std::string& text) {
  std::string out = text;
  for (char& c : out) c = FoldCase(c);
  return out;
}

bool IsAllowedEntryName(const std::string& name) { return IsWindowsFileName(name); }

}  // namespace iso
