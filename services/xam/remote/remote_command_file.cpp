/*
 * Follows a growing command file by byte position. Each poll opens the file anew, reads from
 * position_ to the end into pending_, closes it and then cuts pending_ at every line feed.
 * position_ counts the bytes already read, including those of a partial line still in pending_.
 */
#include "services/xam/remote/remote_command_file.h"

#include <windows.h>

#include "runtime/log/text_convert.h"

namespace {

HANDLE OpenShared(const std::string& path, DWORD access, DWORD disposition) {
  const std::wstring wide = AnsiToWide(path);
  // Sharing read, write and delete lets the sending program change, replace or remove the file
  // while it is open here.
  return CreateFileW(wide.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                     nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

void RemoteCommandFile::Empty() {
  HANDLE file = OpenShared(path_, GENERIC_WRITE, CREATE_ALWAYS);
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
}

std::vector<std::string> RemoteCommandFile::Poll() {
  std::vector<std::string> lines;
  HANDLE file = OpenShared(path_, GENERIC_READ, OPEN_EXISTING);
  if (file == INVALID_HANDLE_VALUE) return lines;
  LARGE_INTEGER at;
  at.QuadPart = static_cast<LONGLONG>(position_);
  if (SetFilePointerEx(file, at, nullptr, FILE_BEGIN)) {
    char block[512];
    DWORD got = 0;
    while (ReadFile(file, block, sizeof block, &got, nullptr) && got > 0) {
      pending_.append(block, got);
      position_ += got;
    }
  }
  CloseHandle(file);

  size_t feed;
  while ((feed = pending_.find('\n')) != std::string::npos) {
    std::string line = pending_.substr(0, feed);
    pending_.erase(0, feed + 1);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
  }
  return lines;
}
