// Paths the system gives the installer: known folders and its own file.
#pragma once

#include <windows.h>

#include <shlobj.h>

#include <string>

namespace setup {

// The known folder's path, "" when it can't be had.
std::wstring KnownFolder(REFKNOWNFOLDERID id);
// The full path of the running program file.
std::wstring ModulePath();
// The absolute form of a folder typed on the command line ("" stays "").
std::wstring AbsolutePath(const std::wstring& path);

}  // namespace setup
