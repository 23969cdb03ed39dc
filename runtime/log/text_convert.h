// Explicit conversions between narrow and wide text. Paths are wide; a
// narrow string never becomes a path without one of these.
#pragma once
#include <string>

// From the system's ANSI code page (command-line arguments, guest paths).
std::wstring AnsiToWide(const std::string& text);
// To the ANSI code page (folder names compared or shown as 8-bit text).
std::string WideToAnsi(const std::wstring& text);
// From and to UTF-8 (the project's own text).
std::wstring Utf8ToWide(const std::string& text);
std::string WideToUtf8(const std::wstring& text);
