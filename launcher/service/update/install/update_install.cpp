// InstallUpdate: swaps the staged release files into the install folder,
// keeping the replaced copies in backup\{current version}.
#include <windows.h>

#include "launcher/service/update/release_file_digest.h"
#include "launcher/service/update/self_update.h"
#include "launcher/service/update/install/update_files.h"
#include "launcher/service/update/install/update_journal.h"
#include "launcher/service/update/update_state.h"
#include "launcher/shell/folders/file_tools.h"
#include "runtime/log/text_convert.h"

namespace {

struct PlacedFile {
  std::wstring name;
  bool had_earlier_copy;
};

// Puts every placed file back: the new copy to the staging folder, the
// earlier one from the backup folder. True when every move succeeded.
bool RollBack(const std::vector<PlacedFile>& placed, const std::filesystem::path& folder,
              const std::filesystem::path& staging, const std::filesystem::path& backup) {
  bool all = true;
  for (const PlacedFile& file : placed) {
    all = MoveReplacing(folder / file.name, staging / file.name) && all;
    if (file.had_earlier_copy) all = MoveReplacing(backup / file.name, folder / file.name) && all;
  }
  return all;
}

}  // namespace

bool InstallUpdate(std::string* error) {
  if (CurrentUpdateState() != UpdateState::Ready) {
    *error = "Nothing to install.";
    return false;
  }
  const UpdateSnapshot update = TakeUpdateSnapshot();
  const std::filesystem::path& folder = update.install_folder;
  const std::filesystem::path staging = folder / L"update" / Utf8ToWide(update.new_version);
  const std::filesystem::path backup = folder / L"backup" / Utf8ToWide(update.current_version);
  std::error_code ec;
  std::filesystem::create_directories(backup, ec);

  // Only staged copies that match the manifest move: one left from another
  // manifest of the same version must not replace a good installed file.
  UpdateJournal journal{"install", update.current_version, update.new_version, update.current_version, {}};
  for (const ReleaseFile& file : update.files) {
    const std::wstring name = Utf8ToWide(file.name);
    if (!FileExists(staging / name)) continue;
    if (CachedFileSha256Hex(staging / name) != file.sha256) {
      if (CachedFileSha256Hex(folder / name) == file.sha256) continue;
      *error = "Couldn't put the new " + file.name + " in place: it didn't match the release";
      return false;
    }
    journal.files.push_back({file.name, FileExists(folder / name) ? JournalDigest(folder / name) : "-", file.sha256});
  }
  if (!WriteUpdateJournal(folder, journal)) {
    *error = "Couldn't put the new version in place: " + SystemErrorText(GetLastError());
    return false;
  }

  std::vector<PlacedFile> placed;
  auto fail = [&](const std::string& text) {
    *error = text;
    // The journal stays when a move back failed: the next start finishes the roll back.
    if (RollBack(placed, folder, staging, backup)) RemoveUpdateJournal(folder);
    return false;
  };
  for (const JournalFile& file : journal.files) {
    const std::wstring name = Utf8ToWide(file.name);
    const bool had_earlier_copy = FileExists(folder / name);
    std::string reason;
    if (had_earlier_copy) {
      DeleteFileW((backup / name).c_str());
      if (!MoveReplacing(folder / name, backup / name, &reason)) {
        return fail("Couldn't move " + file.name + " aside: " + reason);
      }
    }
    if (!MoveReplacing(staging / name, folder / name, &reason)) {
      if (had_earlier_copy) MoveReplacing(backup / name, folder / name);
      return fail("Couldn't put the new " + file.name + " in place: " + reason);
    }
    placed.push_back({name, had_earlier_copy});
  }
  WriteTextReplacing(backup / L"version.txt", update.current_version + "\n");
  WriteTextReplacing(folder / L"version.txt", update.new_version + "\n");
  RemoveUpdateJournal(folder);  // the commit point
  RemoveTreeNoFollow(folder / L"update");
  SetUpdateStatus(UpdateState::Current, "Updated to version " + update.new_version + ".");
  return true;
}
