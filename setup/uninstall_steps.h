// Pieces of the uninstall flow that tests reach: folder identity and the
// self-delete command line.
#pragma once

#include <string>

namespace setup {

// Whether two paths name one folder (same volume and file id), whatever
// their spelling.
bool SameFolder(const std::wstring& a, const std::wstring& b);

// "cmd.exe /c ping -n 3 127.0.0.1 >nul & del \"PROGRAM\" & rd \"FOLDER\"".
// False when either path holds '%': cmd expands %NAME% even inside quotes,
// so del and rd could act on another path; the self-delete is then skipped.
bool SelfDeleteCommand(const std::wstring& program, const std::wstring& folder, std::wstring* command);

}  // namespace setup
