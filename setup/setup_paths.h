// Path pieces of the installer: the last component, the parent, joining.
// Windows paths with '\' and '/' both separators; no Windows headers.
#pragma once

#include <string>

namespace setup {

// The text after the last separator of the path's relative part ("" when
// the path ends in a separator or has no relative part).
std::wstring FileNameOf(const std::wstring& path);
// The path without its last component and the separators before it. A path
// without a relative part (C:\, \\server\share\) is its own parent; a
// single relative component gives "".
std::wstring ParentOf(const std::wstring& path);
// folder + '\' + name, without doubling a separator the folder ends with.
std::wstring JoinPath(const std::wstring& folder, const std::wstring& name);

}  // namespace setup
