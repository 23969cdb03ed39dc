/*
 * Splits key=value text into a map, working on views and copying only the keys and values it
 * keeps. ReadIniFile loads a file whole and hands it to ParseIniText; IniValue looks a key up
 * without adding it to the map.
 */
#include "services/profile_format/ini_file.h"

#include <fstream>
#include <iterator>

IniMap ParseIniText(std::string_view text) {
  IniMap map;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    // After a last line without LF this is size + 1, which ends the loop.
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#' || line.front() == ';') continue;
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    map[std::string(line.substr(0, eq))] = std::string(line.substr(eq + 1));
  }
  return map;
}

IniMap ReadIniFile(const std::filesystem::path& file) {
  // Binary mode leaves the line ends as stored for ParseIniText to handle.
  std::ifstream in(file, std::ios::binary);
  if (!in) return {};
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return ParseIniText(text);
}

std::string IniValue(const IniMap& map, const std::string& key) {
  const auto it = map.find(key);
  return it == map.end() ? std::string() : it->second;
}
