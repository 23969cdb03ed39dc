// Link-safe removal of a file or a folder tree. Also linked by setup.exe.
#include "launcher/shell/folders/remove_tree.h"

#include <windows.h>

#include <string>

namespace {

// Removes a single entry. For a junction or a folder link RemoveDirectoryW deletes the link and
// leaves its target alone.
bool RemoveEntry(const std::wstring& path, DWORD attributes) {
  if (attributes & FILE_ATTRIBUTE_READONLY) {
    // Windows refuses to delete a read-only file, so that attribute is cleared first.
    SetFileAttributesW(path.c_str(), attributes & ~DWORD(FILE_ATTRIBUTE_READONLY));
  }
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return RemoveDirectoryW(path.c_str()) != 0;
  return DeleteFileW(path.c_str()) != 0;
}

// Empties a real folder (not a reparse point), then removes it.
bool RemoveFolder(const std::wstring& folder) {
  bool ok = true;
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileExW((folder + L"\\*").c_str(), FindExInfoBasic, &found,
                                 FindExSearchNameMatch, nullptr, 0);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = found.cFileName;
      // In a do-while loop, continue still evaluates the condition, so the search moves on to the
      // next entry.
      if (name == L"." || name == L"..") continue;
      const std::wstring child = folder + L"\\" + name;
      const DWORD attributes = found.dwFileAttributes;
      if ((attributes & FILE_ATTRIBUTE_DIRECTORY) && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        // The call stands before "&& ok" so that one failure doesn't keep the remaining entries
        // from being removed.
        ok = RemoveFolder(child) && ok;
      } else {
        ok = RemoveEntry(child, attributes) && ok;
      }
    } while (FindNextFileW(find, &found));
    // The search handle must be closed before the folder is removed, as an open one would keep the
    // folder in place.
    FindClose(find);
  }
  return RemoveEntry(folder, FILE_ATTRIBUTE_DIRECTORY) && ok;
}

}  // namespace

bool RemoveTreeNoFollow(const std::filesystem::path& path) {
  const std::wstring text = path.wstring();
  const DWORD attributes = GetFileAttributesW(text.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    // A path that isn't there counts as success; other errors, such as denied access, don't.
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    RemoveFolder(text);
  } else {
    RemoveEntry(text, attributes);
  }
  // The outcome is judged by looking at the path again, so the results of the two calls above
  // aren't needed.
  return GetFileAttributesW(text.c_str()) == INVALID_FILE_ATTRIBUTES;
}

