// The user's choices in settings.txt of the data folder: one "key=value" line
// per setting, written in a fixed order with CRLF line ends.
#pragma once
#include <string>

struct Settings {
  int crash_reports = -1;  // -1 ask, 0 don't send, 1 send
  bool full_screen = false;
  int frame_rate = 60;     // 60 or 30
  int vsync = 0;           // 0 off, 1 on, 2 adaptive
  std::string seen_version;  // version whose "What's new" notes were shown
  bool file_existed = false;  // the last LoadSettings could open the file; not stored
};

// Reads the lines of a settings file (LF separated, a CR before the LF
// ignored). Unknown lines are skipped; a repeated key takes its last value;
// values are compared exactly, anything unexpected reads as the default.
Settings ParseSettings(const std::string& text);
// The file's bytes, CRLF line ends; the seen_version line only when set.
std::string FormatSettings(const Settings& settings);

Settings LoadSettings();
// Creates the data folder when missing. Failures are silent: the settings in
// memory stay as they are and the old file stays whole.
void SaveSettings(const Settings& settings);
