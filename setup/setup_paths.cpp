// Path pieces of the installer.
#include "setup_paths.h"

namespace setup {
namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// Length of the root name plus the root directory: "C:" and "C:\", a UNC
// "\\server\share" with its separator, or a leading run of separators.
size_t RootLength(const std::wstring& p) {
  size_t n = 0;
  if (p.size() >= 2 && p[1] == L':' &&
      ((p[0] >= L'A' && p[0] <= L'Z') || (p[0] >= L'a' && p[0] <= L'z'))) {
    n = 2;
  } else if (p.size() >= 3 && IsSeparator(p[0]) && IsSeparator(p[1]) && !IsSeparator(p[2])) {
    n = 2;
    while (n < p.size() && !IsSeparator(p[n])) ++n;  // the server name
  }
  while (n < p.size() && IsSeparator(p[n])) ++n;
  return n;
}

}  // namespace

std::wstring FileNameOf(const std::wstring& path) {
  const size_t root = RootLength(path);
  size_t i = path.size();
  while (i > root && !IsSeparator(path[i - 1])) --i;
  return path.substr(i);
}

std::wstring ParentOf(const std::wstring& path) {
  const size_t root = RootLength(path);
  if (root == path.size()) return path;
  size_t i = path.size();
  while (i > root && IsSeparator(path[i - 1])) --i;   // trailing separators
  while (i > root && !IsSeparator(path[i - 1])) --i;  // the last component
  while (i > root && IsSeparator(path[i - 1])) --i;   // separators before it
  return path.substr(0, i);
}

std::wstring JoinPath(const std::wstring& folder, const std::wstring& name) {
  if (folder.empty()) return name;
  if (IsSeparator(folder.back())) return folder + name;
  return folder + L'\\' + name;
}

}  // namespace setup
