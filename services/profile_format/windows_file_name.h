// The one rule for whether a name from outside (a disc entry, a kit member's
// path component, a content package name, and later Addons, bundle and
// update files) may become a Windows file or folder name: a plain name that
// stays inside its folder and means a file to Windows, not a device.
#pragma once
#include <string_view>

// False for an empty name, "." and "..", a byte below 0x20 or 0x7F, any of
// \ / : * ? " < > |, a trailing dot or blank (Windows drops them and reaches
// another file), and a device name (IsWindowsDeviceName).
bool IsWindowsFileName(std::string_view name);

// CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM0-COM9 and LPT0-LPT9, also with the
// superscript digits of the ANSI code page (bytes B9, B2, B3), in any letter
// case and with any extension: the part before the first dot, blanks before
// the dot ignored, as Windows reads it.
bool IsWindowsDeviceName(std::string_view name);
