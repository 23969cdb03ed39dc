// The installer's command line.
#include "setup_options.h"

namespace setup {

// Tests each argument on its own and keeps the text after a matching prefix, so "/D=C:\one" gives
// C:\one. An argument that matches nothing is skipped without an error.
SetupOptions ParseSetupOptions(const std::vector<std::wstring>& args) {
  static const std::wstring kFolder = L"/D=", kShortcuts = L"/SHORTCUTS=";
  SetupOptions o;
  for (const std::wstring& a : args) {
    if (a == L"/S") {
      o.silent = true;
    } else if (a.compare(0, kFolder.size(), kFolder) == 0) {
      o.install_folder = a.substr(kFolder.size());
    } else if (a.compare(0, kShortcuts.size(), kShortcuts) == 0) {
      o.shortcut_folder = a.substr(kShortcuts.size());
    }
  }
  return o;
}

}  // namespace setup
