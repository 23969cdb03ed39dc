/*
 * Decides which release notes to show after an update. ChooseWhatsNew first settles which version
 * to count from, using the override, the stored setting or the backup names, then copies the table
 * entries whose VersionValue is higher. It changes no settings itself: flags in its result tell
 * the caller whether to update the seen version and write the file.
 */
#include "launcher/shell/library/whats_new.h"

#include <system_error>

#include "launcher/shell/library/launcher_version.h"
#include "runtime/log/text_convert.h"

// Built once, on the first call. New releases go at the top, since ChooseWhatsNew keeps the
// table's order for display.
const std::vector<ReleaseNotes>& ReleaseNotesTable() {
  static const std::vector<ReleaseNotes> table = {
      {"0.7.7",
       {"On Linux the launcher picks the compatibility layer that runs the games best.",
        "Problem reports carry more detail about the graphics driver."}},
      {"0.7.6", {"New Graphics settings: frame rate (60 or 30) and vsync (off, on or adaptive)."}},
      {"0.7.5",
       {"Problem reports now include a few details about your PC.",
        "On Linux, bug reports include the graphics layer's log."}},
      {"0.7.4",
       {"Closing the game's window now ends the game cleanly.",
        "Crash reports always include the graphics details."}},
      {"0.7.3",
       {"Addons: extra teams, stadiums and logos made from other discs you own.",
        "Give an Addons disc by dropping its image on the launcher or into \"ISOs GO HERE\".",
        "Additions you can't make yet are greyed out, with the disc they need.",
        "Fixed: a disc image on a slow drive could stop the import.",
        "Fixed: the launcher sometimes forgot a finished build."}},
      {"0.7.2",
       {"The game's picture now fits the window without stretching.",
        "Full screen can be chosen in the settings.",
        "The launcher scales with its window.",
        "Hold Back on the game's main menu to quit to the launcher.",
        "This list of what's new after each update.",
        "Fixed: covers could appear stretched.",
        "Fixed: a cover chosen from a folder with accents didn't load.",
        "Fixed: the cover picture was lost after the display changed."}},
      {"0.7.1",
       {"Game covers on the cards.", "A Covers setting to choose your own picture."}},
      {"0.7.0",
       {"The games are built from your own disc images.",
        "New setups for installing and removing the launcher."}},
  };
  return table;
}

// Reading stops at a third dot or at any character that is neither digit nor dot, so "0.7.7-x"
// still gives 7007. The order of versions holds while the second and third parts stay below 1000.
uint64_t VersionValue(const std::string& version) {
  uint64_t parts[3] = {0, 0, 0};
  size_t index = 0;
  for (char c : version) {
    if (c == '.') {
      if (++index >= 3) break;
    } else if (c >= '0' && c <= '9') {
      parts[index] = parts[index] * 10 + static_cast<uint64_t>(c - '0');
      // The cap keeps a long run of digits from overflowing, here and in the sum below.
      if (parts[index] > 999999999) parts[index] = 999999999;
    } else {
      break;
    }
  }
  return parts[0] * 1000000 + parts[1] * 1000 + parts[2];
}

// Each dot needs a digit right before it and the text must end in a digit, so ".7", "0..7" and
// "0.7." fail. The number of parts isn't limited.
bool LooksLikeVersion(const std::string& text) {
  if (text.empty()) return false;
  bool digit_before = false;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      digit_before = true;
    } else if (c == '.' && digit_before) {
      digit_before = false;
    } else {
      return false;
    }
  }
  return digit_before;
}

WhatsNewChoice ChooseWhatsNew(const Settings& settings,
                              const std::optional<std::string>& notes_from_env,
                              const std::vector<std::string>& backup_versions) {
  std::string from = settings.seen_version;
  // The override wins even on a first run.
  if (notes_from_env) {
    from = *notes_from_env;
  } else if (!settings.file_existed) {
    from = kLauncherVersion;  // first run: nothing is new
  }
  if (from.empty()) {
    // An update made by an older launcher left no seen version; its backup
    // folder names the version it replaced.
    uint64_t best = 0;
    for (const std::string& name : backup_versions) {
      if (!LooksLikeVersion(name)) continue;
      uint64_t v = VersionValue(name);
      // The empty check takes the first version found even if its value is 0, which is not above
      // best.
      if (from.empty() || v > best) {
        from = name;
        best = v;
      }
    }
  }
  WhatsNewChoice choice;
  if (from != kLauncherVersion) {
    const uint64_t from_value = VersionValue(from);
    for (const ReleaseNotes& entry : ReleaseNotesTable()) {
      if (from.empty() || VersionValue(entry.version) > from_value) choice.notes.push_back(entry);
    }
  }
  // With the override in use, the stored version stays as it was, so the same notes can be shown
  // again.
  if (!notes_from_env && settings.seen_version != kLauncherVersion) {
    choice.update_seen_version = true;
    // A first run updates the version in memory but doesn't ask for a settings file to be written.
    choice.save_settings = settings.file_existed;
  }
  return choice;
}

std::vector<std::string> BackupEntryNames(const std::filesystem::path& base_folder) {
  std::vector<std::string> names;
  std::error_code ec;
  std::filesystem::directory_iterator it(base_folder / L"backup", ec);
  // A missing backup folder ends here too, as an empty list.
  if (ec) return names;
  // Stepped with an error code: a listing error ends the list, it never
  // throws out of the start-up.
  for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
    names.push_back(WideToUtf8(it->path().filename().wstring()));
  }
  return names;
}
