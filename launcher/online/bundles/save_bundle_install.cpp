/*
 * Swaps a save on disk for the one in a bundle, and moves old saves into dated backup folders.
 * InstallSaveBundle first writes all files to a staging folder; only then does it take the cloud
 * content mutex, move the old save to the backups and move the staged folder into its place. If
 * that last move fails, the backup is moved back. The side files lie outside the save folder, so
 * they are moved or written in steps of their own.
 */
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <mutex>
#include <set>
#include <system_error>

#include "launcher/online/bundles/save_bundle.h"
#include "launcher/online/bundles/save_places.h"
#include "launcher/online/cloud/cloud_worker_state.h"
#include "launcher/online/file_bytes.h"
#include "launcher/shell/folders/data_folders.h"
#include "launcher/shell/folders/file_tools.h"
#include "runtime/log/text_convert.h"
#include "services/profile_format/hex_text.h"
#include "services/profile_format/package_meta.h"
#include "services/profile_format/side_file_write.h"

namespace fs = std::filesystem;

namespace {

// Counts all backup folders, this run's included, though only those of earlier runs are removed to
// get down to it.
constexpr size_t kKeptBackups = 20;

// Tells apart backups made within the same second.
int g_backup_counter = 0;
// Backup folders made by this run: "Which save?" promises that this PC's
// version is kept, so they are never pruned, however many a pass makes.
std::mutex g_backups_mutex;
std::set<std::wstring> g_own_backups;

fs::path BackupsFolder() { return DataFolder() / L"cloud_backups"; }
fs::path IncomingFolder() { return DataFolder() / L"cloud_incoming"; }

// The key's components as a relative path.
fs::path KeyPath(const std::string& key) {
  fs::path path;
  size_t start = 0;
  while (start <= key.size()) {
    size_t end = key.find('/', start);
    if (end == std::string::npos) end = key.size();
    path /= Utf8ToWide(key.substr(start, end - start));
    start = end + 1;
  }
  return path;
}

// Without flags MoveFileExW refuses an existing target, so the old save must be out of the way
// before the new one is moved in.
bool SystemMove(const fs::path& from, const fs::path& to) { return MoveFileExW(from.c_str(), to.c_str(), 0) != 0; }
std::atomic<bool (*)(const fs::path&, const fs::path&)> g_move{&SystemMove};
bool Move(const fs::path& from, const fs::path& to) { return g_move.load()(from, to); }

// The results are dropped: a save may lack either file, and the save folder itself has already
// moved.
void MoveSideFiles(const fs::path& from_folder, const fs::path& to_folder) {
  Move(MetaFilePath(from_folder), MetaFilePath(to_folder));
  Move(ThumbnailFilePath(from_folder), ThumbnailFilePath(to_folder));
}

// Deletes the oldest backups beyond kKeptBackups. With 20 folders of earlier runs and one of this
// run, left starts at 21 and one old folder goes; when only this run's folders are left, the loop
// ends with more than 20.
void PruneBackups() {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW((BackupsFolder() / L"*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    const std::wstring name = data.cFileName;
    if (name != L"." && name != L"..") names.push_back(name);
  } while (FindNextFileW(find, &data));
  FindClose(find);
  // The names start with date and time, so the order of the text is the order of age.
  std::sort(names.begin(), names.end());
  size_t left = names.size();
  std::lock_guard<std::mutex> lock(g_backups_mutex);
  for (const std::wstring& name : names) {
    if (left <= kKeptBackups) break;
    if (g_own_backups.count(name)) continue;
    RemoveTreeNoFollow(BackupsFolder() / name);
    --left;
  }
}

// The newest backup of this run, for putting a save back after a failed move.
fs::path BackUpSaveTo(uint64_t xuid, const std::string& key, bool* moved) {
  *moved = false;
  // An empty path with *moved false means either that there was no save or that its move failed;
  // callers tell the two apart by looking for the save beforehand.
  const fs::path save = SaveFolderPath(xuid, key);
  if (GetFileAttributesW(save.c_str()) == INVALID_FILE_ATTRIBUTES) return {};
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_s(&local, &now);
  wchar_t stamp[32];
  std::wcsftime(stamp, 32, L"%Y%m%d-%H%M%S", &local);
  wchar_t name[48];
  // 15 characters of time, a dash and three digits, such as "20200913-122640-007"; the modulo
  // keeps the width at three.
  swprintf(name, 48, L"%ls-%03d", stamp, g_backup_counter % 1000);
  ++g_backup_counter;
  const fs::path target = BackupsFolder() / name / KeyPath(key);
  std::error_code ec;
  fs::create_directories(target.parent_path(), ec);
  if (!Move(save, target)) return {};
  {
    std::lock_guard<std::mutex> lock(g_backups_mutex);
    // Entered before PruneBackups runs, which could otherwise delete the backup just made.
    g_own_backups.insert(name);
  }
  *moved = true;
  MoveSideFiles(save, target);
  PruneBackups();
  return target;
}

// Writes one file of the bundle and gives it the bundle's time, on one handle.
bool WriteStagedFile(const fs::path& file, const std::string& data, int64_t unix_ms) {
  HANDLE h = CreateFileW(file.c_str(), GENERIC_WRITE | FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                         nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  bool ok = true;
  size_t done = 0;
  while (ok && done < data.size()) {
    // WriteFile takes a 32-bit count, so larger data goes out in pieces of at most 1 GiB. Empty
    // data skips the loop and leaves an empty file.
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(data.size() - done, 1u << 30));
    DWORD written = 0;
    ok = WriteFile(h, data.data() + done, chunk, &written, nullptr) && written == chunk;
    done += written;
  }
  // Set after the last write, since writing would change the time again.
  const uint64_t t = UnixMsToFileTime(unix_ms);
  FILETIME ft{static_cast<DWORD>(t), static_cast<DWORD>(t >> 32)};
  if (ok) SetFileTime(h, nullptr, nullptr, &ft);  // a failure here is ignored
  // CloseHandle comes first so that the handle is closed after a failed write too.
  return CloseHandle(h) && ok;
}

}  // namespace

void SetSaveMoveForTest(bool (*move)(const fs::path& from, const fs::path& to)) {
  g_move = move ? move : &SystemMove;
}

bool BackUpSave(uint64_t xuid, const std::string& key) {
  const fs::path save = SaveFolderPath(xuid, key);
  if (GetFileAttributesW(save.c_str()) == INVALID_FILE_ATTRIBUTES) return true;
  bool moved = false;
  BackUpSaveTo(xuid, key, &moved);
  return moved;
}

bool InstallSaveBundle(uint64_t xuid, const std::string& key, const std::string& bundle, int64_t unix_ms) {
  std::optional<SaveBundleParts> parts = ParseSaveBundle(bundle);
  if (!parts) return false;
  const fs::path incoming = IncomingFolder();
  // Files left by an earlier attempt would otherwise move into the save with the new ones.
  RemoveTreeNoFollow(incoming);
  std::error_code ec;
  std::set<fs::path> made;
  for (const BundleFile& f : parts->files) {
    const fs::path target = incoming / KeyPath(f.path);
    // Creates each distinct parent folder once, however many files it holds.
    if (made.insert(target.parent_path()).second) fs::create_directories(target.parent_path(), ec);
    if (!WriteStagedFile(target, f.data, unix_ms)) return false;
  }

  // The slow writing is done by now; the mutex is held only for the check, the moves and the side
  // files.
  std::lock_guard<std::mutex> lock(CloudContentMutex());
  if (CloudHoldSet()) return false;
  const fs::path save = SaveFolderPath(xuid, key);
  fs::create_directories(save.parent_path(), ec);
  const bool existed = GetFileAttributesW(save.c_str()) != INVALID_FILE_ATTRIBUTES;
  bool moved = false;
  const fs::path backup = BackUpSaveTo(xuid, key, &moved);
  // An old save that could not be moved away ends the installation with that save still in place.
  // With no old save, moved is false as well and the work goes on.
  if (existed && !moved) return false;
  if (!Move(incoming, save)) {
    // The save goes back where the game finds it.
    if (moved && Move(backup, save)) MoveSideFiles(backup, save);
    return false;
  }
  // The carried lines hold no creator line; one arriving anyway is dropped,
  // and this PC's profile is the creator.
  WriteFileReplacing(MetaFilePath(save), BundleMetaText(parts->meta) + "creator=" + HexUpper(xuid, 16) + "\n");
  if (!parts->thumbnail.empty()) WriteFileReplacing(ThumbnailFilePath(save), parts->thumbnail);
  return true;
}
