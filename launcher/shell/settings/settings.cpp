/*
 * Turns the settings text into a Settings value and back, and keeps that text on disk. Loading
 * reads the whole file and hands it to the parser, which starts from the defaults and lets each
 * recognised line overwrite one field. Saving formats the struct first, then replaces the file
 * through a temporary one beside it.
 */
#include "launcher/shell/settings/settings.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>
#include <system_error>

#include "launcher/shell/folders/data_folders.h"

namespace {

// The key includes its '=', and on a mismatch *rest stays untouched, so the caller's chain can
// share one view. A line shorter than the key simply fails to match, because substr clamps the
// length.
bool TakeValue(std::string_view line, std::string_view key, std::string_view* rest) {
  if (line.substr(0, key.size()) != key) return false;
  *rest = line.substr(key.size());
  return true;
}

void ApplyLine(std::string_view line, Settings* s) {
  std::string_view v;
  if (TakeValue(line, "crash_reports=", &v)) {
    s->crash_reports = v == "no" ? 0 : v == "yes" ? 1 : -1;
  } else if (TakeValue(line, "full_screen=", &v)) {
    s->full_screen = v == "yes";
  } else if (TakeValue(line, "frame_rate=", &v)) {
    // A bad value also overrides an earlier good one: frame_rate=30 followed by frame_rate=31 ends
    // as 60.
    s->frame_rate = v == "30" ? 30 : 60;
  } else if (TakeValue(line, "vsync=", &v)) {
    s->vsync = v == "adaptive" ? 2 : v == "on" ? 1 : 0;
  } else if (TakeValue(line, "seen_version=", &v)) {
    s->seen_version = std::string(v);
  }
}

std::filesystem::path SettingsFile() { return DataFolder() / L"settings.txt"; }

}  // namespace

Settings ParseSettings(const std::string& text) {
  Settings s;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // Without a final line feed the rest is the last line: for "vsync=on" end is 8 and start
    // becomes 9, which ends the loop.
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    ApplyLine(line, &s);
    start = end + 1;
  }
  return s;
}

std::string FormatSettings(const Settings& s) {
  std::string out;
  out += "crash_reports=";
  out += s.crash_reports == 1 ? "yes" : s.crash_reports == 0 ? "no" : "ask";
  out += "\r\nfull_screen=";
  out += s.full_screen ? "yes" : "no";
  out += "\r\nframe_rate=";
  out += s.frame_rate == 30 ? "30" : "60";
  out += "\r\nvsync=";
  out += s.vsync == 1 ? "on" : s.vsync == 2 ? "adaptive" : "off";
  out += "\r\n";
  if (!s.seen_version.empty()) out += "seen_version=" + s.seen_version + "\r\n";
  return out;
}

Settings LoadSettings() {
  std::ifstream in(SettingsFile(), std::ios::binary);
  if (!in) return Settings{};
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Settings s = ParseSettings(text);
  // Set after parsing, since the parser returns a fresh struct with the flag false; an empty file
  // that opens counts as existing.
  s.file_existed = true;
  return s;
}

void SaveSettings(const Settings& settings) {
  std::error_code ec;
  std::filesystem::create_directories(DataFolder(), ec);
  const std::filesystem::path file = SettingsFile();
  // Written beside the file and moved over it, so that a full drive or a
  // crash mid-write never leaves a truncated settings file behind.
  std::filesystem::path side = file;
  side += L".tmp";
  const std::string bytes = FormatSettings(settings);
  {
    std::ofstream out(side, std::ios::binary | std::ios::trunc);
    if (!out) return;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a late write error shows in the check below, before the old
    // file is replaced.
    out.close();
    if (!out) {
      std::filesystem::remove(side, ec);
      return;
    }
  }
  std::filesystem::rename(side, file, ec);
  if (ec) std::filesystem::remove(side, ec);
}
