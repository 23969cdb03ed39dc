// Which member names of the kit may be unpacked: relative paths with "/" as
// separator that stay inside the kit folder and are plain Windows file names.
#pragma once
#include <cstddef>
#include <string>

constexpr size_t kKitMaxNameLength = 300;

// Refused: an empty name or one longer than 300 bytes; "..", a colon, a
// backslash or a zero byte anywhere; a leading "/"; an empty path component;
// control characters or any of <>"|?*; a component that is a Windows device
// name (CON, NUL, COM1, LPT1, ... also with an extension) or ends in a dot
// or a blank.
bool KitMemberNameAllowed(const std::string& name);
