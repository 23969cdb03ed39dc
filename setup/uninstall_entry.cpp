// The installed-programs entry of the current user.
#include "uninstall_entry.h"

#include <windows.h>

#include <vector>

#include "setup/setup_paths.h"

namespace setup {
namespace {

// Keeps the per-user registry entry behind the installed-programs list: the writer fills one key
// through two small typed setters, and the reader takes the install folder back out of the same
// key.
void SetText(HKEY key, const wchar_t* name, const std::wstring& value) {
  // The size counts the terminating null.
  RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                 static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

void SetNumber(HKEY key, const wchar_t* name, DWORD value) {
  RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
}

}  // namespace

std::wstring ReadInstallLocation() {
  // Holds 4096 characters including the null; a longer value makes the call fail and so reads as
  // no earlier install.
  std::vector<wchar_t> buffer(4096);
  DWORD bytes = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
  if (RegGetValueW(HKEY_CURRENT_USER, kUninstallKey, L"InstallLocation", RRF_RT_REG_SZ, nullptr,
                   buffer.data(), &bytes) != ERROR_SUCCESS) {
    return L"";
  }
  buffer.back() = L'\0';
  return buffer.data();
}

// An existing key is opened rather than refused, so a repeated install overwrites the values in
// place.
bool WriteUninstallEntry(const std::wstring& install_folder, const std::wstring& version) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, kUninstallKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS) {
    return false;
  }
  const std::wstring uninstall = L"\"" + JoinPath(install_folder, L"uninstall.exe") + L"\"";
  SetText(key, L"DisplayName", L"Galvoran");
  SetText(key, L"DisplayVersion", version);
  SetText(key, L"Publisher", L"Pelvane");
  SetText(key, L"InstallLocation", install_folder);
  SetText(key, L"DisplayIcon", JoinPath(install_folder, L"launcher.exe"));
  SetText(key, L"UninstallString", uninstall);
  SetText(key, L"QuietUninstallString", uninstall + L" /S");
  SetNumber(key, L"NoModify", 1);
  SetNumber(key, L"NoRepair", 1);
  RegCloseKey(key);
  return true;
}

}  // namespace setup
