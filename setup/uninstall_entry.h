// The per-user entry in the list of installed programs:
// HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Galvoran.
#pragma once

#include <string>

namespace setup {

inline constexpr wchar_t kUninstallKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Galvoran";

// InstallLocation of an earlier install, "" when there is none.
std::wstring ReadInstallLocation();
// The nine values, in order; false when the key can't be made (values that
// fail are skipped).
bool WriteUninstallEntry(const std::wstring& install_folder, const std::wstring& version);

}  // namespace setup
