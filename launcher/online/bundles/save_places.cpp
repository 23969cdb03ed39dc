/*
 * Maps a save key to its folder and derives what is shown for it: the newest write time and a
 * display name. SaveNewestTime and SaveDisplayName both go through SaveFolderPath, then leave the
 * clock conversion and the text parsing to functions that touch no disk.
 */
#include "launcher/online/bundles/save_places.h"

#include <ctime>

#include "launcher/online/bundles/folder_walk.h"
#include "launcher/online/file_bytes.h"
#include "launcher/shell/folders/data_folders.h"
#include "runtime/log/text_convert.h"
#include "services/profile_format/hex_text.h"
#include "services/profile_format/package_meta.h"

namespace {
constexpr int64_t kUnixEpochAsFileTime = 116444736000000000LL;  // 1970-01-01 in 100 ns units since 1601
}

// Drops the part below a millisecond: 116444736010009999 gives 1000.
int64_t FileTimeToUnixMs(uint64_t file_time) {
  return (static_cast<int64_t>(file_time) - kUnixEpochAsFileTime) / 10000;
}

uint64_t UnixMsToFileTime(int64_t unix_ms) { return static_cast<uint64_t>(unix_ms * 10000 + kUnixEpochAsFileTime); }

std::filesystem::path SaveFolderPath(uint64_t xuid, const std::string& key) {
  std::filesystem::path folder = SharedFolder() / L"content" / Utf8ToWide(HexUpper(xuid, 16));
  size_t start = 0;
  // Each turn appends one part of the key, so a valid key adds three folders. The last part sets
  // end to key.size(), which moves start past it and ends the loop.
  while (start <= key.size()) {
    size_t end = key.find('/', start);
    if (end == std::string::npos) end = key.size();
    folder /= Utf8ToWide(key.substr(start, end - start));
    start = end + 1;
  }
  return folder;
}

int64_t SaveNewestTime(uint64_t xuid, const std::string& key) {
  std::vector<WalkedFile> files;
  // A failed walk gives 0, the same answer as a save without files.
  if (!WalkFilesNoFollow(SaveFolderPath(xuid, key), &files)) return 0;
  int64_t newest = 0;
  for (const WalkedFile& f : files) newest = std::max(newest, FileTimeToUnixMs(f.write_time));
  return files.empty() ? 0 : newest;
}

std::string DisplayNameFrom(const std::string& key, const std::string& meta_text) {
  // The key needs at least 18 bytes, or substr throws; callers pass one already checked.
  std::string name = key.substr(18);
  size_t start = 0;
  while (start < meta_text.size()) {
    size_t end = meta_text.find('\n', start);
    if (end == std::string::npos) end = meta_text.size();
    const std::string line = meta_text.substr(start, end - start);
    start = end + 1;
    // The search goes on after a match, so a later line replaces an earlier one. "display_name=Run
    // 1\r" gives "Run 1".
    if (line.size() >= 15 && line.compare(0, 13, "display_name=") == 0) {
      name = line.substr(13);
      if (!name.empty() && name.back() == '\r') name.pop_back();
    }
  }
  const std::string title = key.substr(0, 8);
  if (title == "5A55094E") return "VOSK Zevezira 12: " + name;
  if (title == "5A550937") return "Dravik KRL 12: " + name;
  return name;
}

std::string SaveDisplayName(uint64_t xuid, const std::string& key) {
  return DisplayNameFrom(key, ReadFileBytes(MetaFilePath(SaveFolderPath(xuid, key))));
}

std::string SaveTimeText(int64_t unix_ms) {
  const std::time_t seconds = static_cast<std::time_t>(unix_ms / 1000);
  std::tm local{};
  // A time that can't be converted shows as "?" instead of an unset date.
  if (localtime_s(&local, &seconds) != 0) return "?";
  char text[64];
  if (std::strftime(text, sizeof(text), "%Y-%m-%d %H:%M", &local) == 0) return "?";
  return text;
}
