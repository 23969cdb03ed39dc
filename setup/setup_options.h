// The installer's command line: "/S", "/D=FOLDER", "/SHORTCUTS=FOLDER".
// Exact, case-sensitive matches; the last "/D=" or "/SHORTCUTS=" wins.
#pragma once

#include <string>
#include <vector>

namespace setup {

struct SetupOptions {
  bool silent = false;
  std::wstring install_folder;   // "" without "/D=" (or with an empty one)
  std::wstring shortcut_folder;  // "" without "/SHORTCUTS="
};

// args: the arguments after the program name.
SetupOptions ParseSetupOptions(const std::vector<std::wstring>& args);

}  // namespace setup
