// Which member names of the kit may be unpacked: relative paths with "/" as
// separator that stay inside the kit folder and are plain Windows file names.
#pragma once
#include <cstddef>
#include <string>

constexpr size_t kKitMaxNameLength = 300;

// Refused: an empty name or one longer than 300 bytes; "..", a colon, a
// backslash or a zero byte anywhere; a leading "/"; an empty path component;
// and a component that services/profile_format/windows_file_name.h refuses
// (control characters and DEL, any of <>"|?*, a Windows device name, also
// with the superscript digits or an extension, a trailing dot or blank).
bool KitMemberNameAllowed(const std::string& name);
