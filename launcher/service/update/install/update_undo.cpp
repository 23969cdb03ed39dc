// HasBackup and UndoUpdate: the newest folder of backup goes back in place;
// the copies it replaces are moved aside as "{name}.undone".
#include <windows.h>

#include <fstream>
#include <iterator>

#include "launcher/service/update/self_update.h"
#include "launcher/service/update/install/update_files.h"
#include "launcher/service/update/install/update_journal.h"
#include "launcher/shell/folders/file_tools.h"
#include "runtime/log/text_convert.h"

namespace {

struct FoundEntry {
  std::wstring name;
  FILETIME written;
  bool folder;
};

// The entries directly in `folder` in listing order; false when it can't be
// listed to its end.
bool ListFolder(const std::filesystem::path& folder, std::vector<FoundEntry>* entries) {
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileExW((folder / L"*").c_str(), FindExInfoBasic, &found, FindExSearchNameMatch,
                                 nullptr, 0);
  if (find == INVALID_HANDLE_VALUE) return false;
  do {
    const std::wstring name = found.cFileName;
    // In a do-while loop, continue goes on to the condition, so the next entry is still fetched.
    if (name == L"." || name == L"..") continue;
    entries->push_back({name, found.ftLastWriteTime, (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
  } while (FindNextFileW(find, &found));
  // Read before FindClose, which could change the last error. Any other code means the listing
  // broke off early.
  const bool complete = GetLastError() == ERROR_NO_MORE_FILES;
  FindClose(find);
  return complete;
}

// += appends to the file name itself, giving "launcher.exe.undone"; the / operator would name a
// child of it.
std::filesystem::path WithUndone(const std::filesystem::path& file) {
  std::filesystem::path aside = file;
  aside += L".undone";
  return aside;
}

}  // namespace

bool HasBackup(const std::filesystem::path& install_folder) {
  std::vector<FoundEntry> entries;
  // The result isn't needed: a lacking backup folder leaves the list empty, and one folder found
  // in a partial listing is already an answer.
  ListFolder(install_folder / L"backup", &entries);
  for (const FoundEntry& entry : entries) {
    if (entry.folder) return true;
  }
  return false;
}

bool UndoUpdate(const std::filesystem::path& install_folder, std::string* error) {
  std::vector<FoundEntry> backups;
  ListFolder(install_folder / L"backup", &backups);
  const FoundEntry* chosen = nullptr;
  for (const FoundEntry& entry : backups) {
    // The newest write time wins; on a tie the one listed first stays. The pointer leads into
    // backups, which must not grow from here on.
    if (entry.folder && (!chosen || CompareFileTime(&entry.written, &chosen->written) > 0)) chosen = &entry;
  }
  if (!chosen) {
    *error = "There is no earlier version kept.";
    return false;
  }
  const std::filesystem::path kept = install_folder / L"backup" / chosen->name;
  std::vector<FoundEntry> entries;
  if (!ListFolder(kept, &entries)) {
    // Never half-read: the folder must not go while entries of it were not put back.
    *error = "Couldn't put back " + WideToUtf8(chosen->name) + ": " + SystemErrorText(GetLastError());
    return false;
  }

  // The backup folder is named after the version it holds, so one name serves as both target
  // version and folder.
  UpdateJournal journal{"undo", ReadVersion(install_folder), WideToUtf8(chosen->name), WideToUtf8(chosen->name),
                        {}};
  std::vector<std::wstring> names;
  for (const FoundEntry& entry : entries) {
    // Kept out of the moves and the journal's file list: it is written separately once all files
    // are in place.
    if (_wcsicmp(entry.name.c_str(), L"version.txt") == 0) continue;
    names.push_back(entry.name);
    const std::filesystem::path installed = install_folder / entry.name;
    // Both digests must be taken before anything moves, because the recovery tells by them which
    // copy lies where.
    journal.files.push_back({WideToUtf8(entry.name), FileExists(installed) ? JournalDigest(installed) : "-",
                             JournalDigest(kept / entry.name)});
  }
  if (!WriteUpdateJournal(install_folder, journal)) {
    *error = "Couldn't put back " + WideToUtf8(chosen->name) + ": " + SystemErrorText(GetLastError());
    return false;
  }

  for (size_t i = 0; i < names.size(); ++i) {
    const std::filesystem::path installed = install_folder / names[i];
    // An older ".undone" has to go first, or the way back below could take it for the copy just
    // replaced.
    DeleteFileW(WithUndone(installed).c_str());
    // Windows lets the file of a running program be renamed but not overwritten, so the current
    // copy is moved aside.
    if (FileExists(installed)) MoveReplacing(installed, WithUndone(installed));
    std::string reason;
    if (!MoveReplacing(kept / names[i], installed, &reason)) {
      // No mix of versions: what was put back goes back to the backup folder.
      bool all = true;
      // The file that failed has no restored copy to return, only its own copy set aside.
      if (!FileExists(installed) && FileExists(WithUndone(installed))) {
        all = MoveReplacing(WithUndone(installed), installed);
      }
      // Runs from i - 1 down to 0: with i = 2 it handles 1, then 0, and with i = 0 nothing. The
      // move stands left of "&& all", so one failure doesn't stop the remaining moves.
      for (size_t j = i; j-- > 0;) {
        const std::filesystem::path earlier = install_folder / names[j];
        all = MoveReplacing(earlier, kept / names[j]) && all;
        if (FileExists(WithUndone(earlier))) all = MoveReplacing(WithUndone(earlier), earlier) && all;
      }
      // After a failed move back the journal stays, so that the start-up recovery can try again.
      if (all) RemoveUpdateJournal(install_folder);
      *error = "Couldn't put back " + WideToUtf8(names[i]) + ": " + reason;
      return false;
    }
  }
  std::ifstream in(kept / L"version.txt", std::ios::binary);
  if (in) {
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    WriteTextReplacing(install_folder / L"version.txt", text);
  }
  RemoveUpdateJournal(install_folder);  // the commit point
  // Must follow the commit: until then the recovery moves restored copies back into this folder.
  RemoveTreeNoFollow(kept);
  return true;
}
