/*
 * Deletes a folder with its contents and tells apart removed, not there and failed.
 * RemoveFolderTree first tries to remove the folder as it is and walks it only when Windows says
 * that it isn't empty. The walk goes depth first, since a folder can be removed only once it is
 * empty. An entry that can't be deleted doesn't stop it, so a failed call may leave a partly
 * emptied tree, and a later call goes on from there.
 */
#include "services/xam/content/folder_removal.h"

#include <windows.h>

#include <string>

namespace {

// An unreachable network path and an invalid name count as absent too, not as failures.
bool IsNotThere(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
         error == ERROR_BAD_NETPATH || error == ERROR_NETNAME_DELETED ||
         error == ERROR_INVALID_NAME || error == ERROR_DIRECTORY;
}

bool DeleteOneFile(const std::wstring& path, DWORD attributes) {
  if (attributes & FILE_ATTRIBUTE_READONLY) {
    // The other attributes are kept. The result isn't checked, because the deletion that follows
    // fails if this did.
    SetFileAttributesW(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
  }
  return DeleteFileW(path.c_str()) != 0;
}

// Empties a real folder (not a link) and removes it.
bool RemoveContents(const std::wstring& folder) {
  bool ok = true;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = found.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring path = folder + L"\\" + name;
      const DWORD attributes = found.dwFileAttributes;
      // This has to be tested before the directory flag: a link to a folder carries both, and
      // descending into it would empty the target.
      if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        // The link itself goes; its target stays.
        const bool removed = (attributes & FILE_ATTRIBUTE_DIRECTORY)
                                 ? RemoveDirectoryW(path.c_str()) != 0
                                 : DeleteOneFile(path, attributes);
        ok = ok && removed;
      } else if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        // The call stands left of && so that it still runs after an earlier entry has failed.
        ok = RemoveContents(path) && ok;
      } else {
        ok = DeleteOneFile(path, attributes) && ok;
      }
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
  return RemoveDirectoryW(folder.c_str()) != 0 && ok;
}

}  // namespace

RemoveOutcome RemoveFolderTree(const std::filesystem::path& folder) {
  const std::wstring path = folder.wstring();
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    return IsNotThere(GetLastError()) ? RemoveOutcome::kNotThere : RemoveOutcome::kFailed;
  }
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return RemoveOutcome::kFailed;
  // This is enough for an empty folder and for a link to a folder, whose target stays.
  if (RemoveDirectoryW(path.c_str())) return RemoveOutcome::kRemoved;
  const DWORD error = GetLastError();
  // The folder can vanish between the attribute query and the removal.
  if (IsNotThere(error)) return RemoveOutcome::kNotThere;
  if (error != ERROR_DIR_NOT_EMPTY || (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    return RemoveOutcome::kFailed;
  }
  return RemoveContents(path) ? RemoveOutcome::kRemoved : RemoveOutcome::kFailed;
}
