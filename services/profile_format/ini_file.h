// Key=value text files (.meta.ini, profile.ini, console.ini). Lines end at
// LF, one CR before it is removed; empty lines, lines starting with '#' or
// ';' and lines without '=' are skipped. The key is the text before the
// first '=', the value everything after it, neither trimmed; keys are
// case-sensitive and a later line replaces an earlier value.
#pragma once
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

using IniMap = std::map<std::string, std::string>;

IniMap ParseIniText(std::string_view text);
// A file that can't be opened gives an empty map.
IniMap ReadIniFile(const std::filesystem::path& file);
// The value of a key, empty when it is missing.
std::string IniValue(const IniMap& map, const std::string& key);
