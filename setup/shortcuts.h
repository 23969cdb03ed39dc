// The launcher's shortcuts: where they go and how one is made.
#pragma once

#include <string>
#include <vector>

namespace setup {

inline constexpr wchar_t kShortcutName[] = L"Galvoran.lnk";

// The shortcut folder of the command line joined with "Galvoran.lnk"; else the
// Start menu's Programs folder and the desktop, in that order.
std::vector<std::wstring> ShortcutPaths();
// A link to install_folder\launcher.exe, working in install_folder; false when
// any step fails (nothing is reported, missing folders are not made).
bool MakeShortcut(const std::wstring& link_path, const std::wstring& install_folder);

}  // namespace setup
