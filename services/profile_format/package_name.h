// Package names (the 8-bit file name a title gives a content package) that
// may become a folder of the content tree.
#pragma once
#include <string_view>

constexpr size_t kMaxPackageNameBytes = 42;

// The rule of windows_file_name.h: false for an empty name, "." and "..",
// any of \ / : * ? " < > |, control characters (below 0x20 and 0x7F), a
// Windows device name (CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM0-9, LPT0-9
// and the superscript digits, also with an extension), and a name ending in
// a dot or a blank (Windows would drop those and reach another folder).
bool IsValidPackageName(std::string_view name);
