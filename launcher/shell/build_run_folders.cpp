/*
 * Deletes a folder with all it holds through Win32 calls. RemoveContents lists a folder and
 * RemoveEntry deletes what it finds, each calling the other to go deeper. A failed entry does not
 * end the walk, so as much as possible is removed.
 */
#include "launcher/shell/build_run_folders.h"

#include <windows.h>

#include <string>

namespace {

bool RemoveEntry(const std::wstring& path, DWORD attributes);

bool RemoveContents(const std::wstring& folder) {
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
  bool ok = true;
  do {
    const std::wstring name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    // RemoveEntry stands before && so that it still runs after an earlier failure.
    ok = RemoveEntry(folder + L"\\" + name, found.dwFileAttributes) && ok;
  } while (FindNextFileW(find, &found));
  FindClose(find);
  return ok;
}

bool RemoveEntry(const std::wstring& path, DWORD attributes) {
  // Windows refuses to delete a file that is marked read-only.
  if (attributes & FILE_ATTRIBUTE_READONLY) SetFileAttributesW(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
  const bool directory = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  // Must come before the descent, which would delete the files in the link's target.
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
    // The link itself, not its target.
    return directory ? RemoveDirectoryW(path.c_str()) : DeleteFileW(path.c_str());
  }
  if (!directory) return DeleteFileW(path.c_str());
  const bool emptied = RemoveContents(path);
  return RemoveDirectoryW(path.c_str()) && emptied;
}

}  // namespace

bool RemoveTree(const std::filesystem::path& folder) {
  const std::wstring path = folder.wstring();
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return true;
  // The result is not needed: what counts is whether the path is gone afterwards.
  RemoveEntry(path, attributes);
  return GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES;
}

// Waits up to 20 times 100 ms, about two seconds, then gives up without telling the caller.
void RemoveTreeWithRetries(const std::filesystem::path& folder) {
  for (int attempt = 0; attempt < 20; ++attempt) {
    if (GetFileAttributesW(folder.wstring().c_str()) == INVALID_FILE_ATTRIBUTES) return;
    if (RemoveTree(folder)) return;
    Sleep(100);
  }
}
