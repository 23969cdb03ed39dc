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
