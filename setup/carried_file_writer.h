// Writing the carried files into the install folder, each one whole.
#pragma once

#include <windows.h>

#include <string>

namespace setup {

// Writes every carried file of `module`'s resources (the running program
// when null) into `folder`, in table order. Each file goes to a side name
// first and is then moved over the installed one, so a failed or killed
// setup never leaves half a file. Answers "" or the message to show; files
// written before a failure stay.
std::wstring WriteCarriedFiles(const std::wstring& folder, HMODULE module = nullptr);

}  // namespace setup
