/*
 * Lists a folder tree depth first, with one find handle per level, and appends each regular file
 * to the caller's vector. WalkFilesNoFollow checks the root, then Walk calls itself for the
 * subfolders. A failure travels up as false, while the files found so far stay in the vector.
 */
#include "launcher/online/bundles/folder_walk.h"

#include <windows.h>

namespace {

bool Walk(const std::filesystem::path& folder, const std::filesystem::path& relative,
          std::vector<WalkedFile>* files) {
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW((folder / L"*").c_str(), &data);
  // A folder without one matching entry counts as empty, not as a failure.
  if (find == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
  bool ok = true;
  do {
    const std::wstring name = data.cFileName;
    if (name == L"." || name == L"..") continue;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) continue;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      // The call stands before "&& ok" so that the later subfolders are still walked after one has
      // failed.
      ok = Walk(folder / name, relative / name, files) && ok;
      continue;
    }
    WalkedFile f;
    f.relative = relative / name;
    f.full = folder / name;
    f.size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    f.write_time = (static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                   data.ftLastWriteTime.dwLowDateTime;
    files->push_back(std::move(f));
  } while (FindNextFileW(find, &data));
  // Read before FindClose, which could change the last error.
  const bool complete = GetLastError() == ERROR_NO_MORE_FILES;
  FindClose(find);
  return ok && complete;
}

}  // namespace

bool WalkFilesNoFollow(const std::filesystem::path& folder, std::vector<WalkedFile>* files) {
  const DWORD attributes = GetFileAttributesW(folder.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY) ||
      (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    return false;
  }
  return Walk(folder, {}, files);
}
