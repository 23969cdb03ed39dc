// Known folders, the program's own path and absolute paths.
#include "system_paths.h"

#include <vector>

namespace setup {

// Wraps the Win32 path calls in plain strings, with failure shown as a fallback value: "" for a
// known folder, the unchanged input for AbsolutePath.
std::wstring KnownFolder(REFKNOWNFOLDERID id) {
  PWSTR path = nullptr;
  std::wstring result;
  if (SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &path)) && path) result = path;
  CoTaskMemFree(path);
  return result;
}

std::wstring ModulePath() {
  std::vector<wchar_t> buffer(4096);
  const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
  return std::wstring(buffer.data(), n < buffer.size() ? n : buffer.size());
}

std::wstring AbsolutePath(const std::wstring& path) {
  if (path.empty()) return path;
  const DWORD need = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (need == 0) return path;
  std::wstring out(need, L'\0');
  const DWORD n = GetFullPathNameW(path.c_str(), need, out.data(), nullptr);
  // The sizing call counts the terminator and this one doesn't: C:\a needs 5 and gives 4. A result
  // of `need` or more means the text didn't fit.
  if (n == 0 || n >= need) return path;
  out.resize(n);
  return out;
}

}  // namespace setup
