#include "launcher/service/update/install/update_recovery.h"

#include <windows.h>

#include <fstream>
#include <iterator>

#include "launcher/service/update/release_file_digest.h"
#include "launcher/service/update/release_manifest.h"
#include "launcher/service/update/install/update_files.h"
#include "launcher/service/update/install/update_journal.h"
#include "runtime/log/text_convert.h"

namespace {

bool Carries(const std::filesystem::path& file, const std::string& digest) {
  return digest != "-" && digest != "?" && FileSha256Hex(file) == digest;
}

// The earlier copy the operation moved away: its digest was recorded, or it
// couldn't be read then and any copy found where it went is taken.
bool IsEarlierCopy(const std::filesystem::path& file, const std::string& digest) {
  return digest == "?" ? FileExists(file) : Carries(file, digest);
}

// Put back what an install moved: the new copy to the staging folder, the
// earlier one from the backup folder.
bool RollBackInstall(const std::filesystem::path& folder, const UpdateJournal& journal) {
  const std::filesystem::path staging = folder / L"update" / Utf8ToWide(journal.to_version);
  const std::filesystem::path backup = folder / L"backup" / Utf8ToWide(journal.backup_folder);
  bool launcher_moved = false;
  for (const JournalFile& file : journal.files) {
    if (!IsSafeReleaseName(file.name)) continue;  // never a path outside the folder
    const std::wstring name = Utf8ToWide(file.name);
    const std::filesystem::path installed = folder / name;
    bool moved = false;
    if (Carries(installed, file.after)) {
      if (file.before == "-") {
        moved = MoveReplacing(installed, staging / name);
      } else if (IsEarlierCopy(backup / name, file.before)) {
        moved = MoveReplacing(installed, staging / name) && MoveReplacing(backup / name, installed);
      }
    } else if (!FileExists(installed) && IsEarlierCopy(backup / name, file.before)) {
      moved = MoveReplacing(backup / name, installed);
    }
    if (moved && _wcsicmp(name.c_str(), L"launcher.exe") == 0) launcher_moved = true;
  }
  // A backup folder left holding only its version.txt offers nothing to go back to.
  std::error_code ec;
  size_t entries = 0;
  for (std::filesystem::directory_iterator it(backup, ec), end; !ec && it != end; it.increment(ec)) ++entries;
  if (!ec && entries == 1 && FileExists(backup / L"version.txt")) {
    DeleteFileW((backup / L"version.txt").c_str());
    RemoveDirectoryW(backup.c_str());
  }
  return launcher_moved;
}

// Put back what an undo moved: the restored copy into its backup folder, the
// copy moved aside as ".undone" into place.
bool RollBackUndo(const std::filesystem::path& folder, const UpdateJournal& journal) {
  const std::filesystem::path backup = folder / L"backup" / Utf8ToWide(journal.backup_folder);
  bool launcher_moved = false;
  for (const JournalFile& file : journal.files) {
    if (!IsSafeReleaseName(file.name)) continue;  // never a path outside the folder
    const std::wstring name = Utf8ToWide(file.name);
    const std::filesystem::path installed = folder / name;
    std::filesystem::path undone = installed;
    undone += L".undone";
    bool moved = false;
    if (Carries(installed, file.after)) moved = MoveReplacing(installed, backup / name);
    if (!FileExists(installed) && IsEarlierCopy(undone, file.before)) moved = MoveReplacing(undone, installed) || moved;
    if (moved && _wcsicmp(name.c_str(), L"launcher.exe") == 0) launcher_moved = true;
  }
  return launcher_moved;
}

}  // namespace

bool RecoverInterruptedUpdate(const std::filesystem::path& install_folder) {
  const std::filesystem::path journal_file = install_folder / L"update" / kJournalName;
  std::filesystem::path side = journal_file;
  side += L".new";
  DeleteFileW(side.c_str());  // cut off before the journal was in place: nothing moved yet
  std::ifstream in(journal_file, std::ios::binary);
  if (!in) return false;
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  UpdateJournal journal;
  bool launcher_moved = false;
  if (ParseUpdateJournal(text, &journal) && IsSafeReleaseName(journal.to_version) &&
      IsSafeReleaseName(journal.backup_folder)) {
    launcher_moved = journal.operation == "install" ? RollBackInstall(install_folder, journal)
                                                    : RollBackUndo(install_folder, journal);
    if (IsSafeReleaseName(journal.from_version)) {
      WriteTextReplacing(install_folder / L"version.txt", journal.from_version + "\n");
    }
  }
  DeleteFileW(journal_file.c_str());
  return launcher_moved;
}
