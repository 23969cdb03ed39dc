// The "What's new" notes: which release notes the launcher shows after an
// update, and whether the seen version is stored afterwards.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "launcher/shell/settings/settings.h"

struct ReleaseNotes {
  std::string version;
  std::vector<std::string> bullets;
};

// Every release's notes, newest first.
const std::vector<ReleaseNotes>& ReleaseNotesTable();

// "a.b.c" read as three decimal numbers (missing parts 0) -> a*1000000 + b*1000 + c.
uint64_t VersionValue(const std::string& version);
// Whether the text reads as a version: digits separated by single dots.
bool LooksLikeVersion(const std::string& text);

struct WhatsNewChoice {
  std::vector<ReleaseNotes> notes;  // to show, newest first; empty: no popup
  bool update_seen_version = false;  // seen_version becomes the launcher's version
  bool save_settings = false;        // and settings.txt is written
};

// settings: as loaded; notes_from_env: LAUNCHER_NOTES_FROM when set;
// backup_versions: names of the entries of the base folder's "backup" folder.
WhatsNewChoice ChooseWhatsNew(const Settings& settings,
                              const std::optional<std::string>& notes_from_env,
                              const std::vector<std::string>& backup_versions);
// The names in base\backup (empty when the folder is missing).
std::vector<std::string> BackupEntryNames(const std::filesystem::path& base_folder);
