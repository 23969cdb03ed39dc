// Taking the user's folders and names out of a text before it is stored or
// sent: they become fixed markers such as "<home>" and "<user>".
#pragma once
#include <filesystem>
#include <string>

// Replaces the game folder (when not empty), USERPROFILE, LOCALAPPDATA and
// APPDATA (longest first, with backslashes and with slashes), then USERNAME,
// USER, COMPUTERNAME, HOSTNAME and USERDOMAIN, ignoring the case of A to Z.
// Values shorter than 3 bytes are left alone.
std::string Anonymize(const std::string& text, const std::filesystem::path& game_folder);
// Replaces every occurrence of needle, ignoring the case of A to Z; never
// looks inside a replacement just written.
void ReplaceIgnoringCase(std::string& text, const std::string& needle, const std::string& replacement);
// Cuts text to at most max_bytes without splitting a UTF-8 character (a cut
// that would fall inside one ends before its lead byte). Anonymise first, so
// that no cut leaves the start of a folder or a name behind.
void CutToCharacterBoundary(std::string& text, size_t max_bytes);
