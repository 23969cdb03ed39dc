// The relay's texts: ASCII widened for WinHTTP, and the reader of the
// "name: value" lines of its answers.
#pragma once
#include <string>

// One 16-bit character per byte, the byte sign-extended.
std::wstring WidenAscii(const std::string& text);

// The rest of the first "\n"-separated line that begins with prefix
// (case-sensitive), or "" when none does. A carriage return before the line
// feed stays in the value. An empty prefix gives the whole first line.
std::string LineValue(const std::string& text, const std::string& prefix);
