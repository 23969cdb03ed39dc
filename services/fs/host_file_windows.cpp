/*
 * Opens an existing host file for reading and serves each read at an offset the caller passes, so
 * a read doesn't depend on a file position an earlier one left behind.
 */
#include "services/fs/host_file.h"

#include <windows.h>

#include <cstdint>

std::unique_ptr<HostFile> HostFile::Open(const std::filesystem::path& path) {
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return nullptr;
  std::unique_ptr<HostFile> file(new HostFile);
  file->handle_ = h;
  return file;
}

HostFile::~HostFile() {
  if (owned_ && handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
}

int64_t HostFile::ReadAt(uint64_t offset, void* out, uint32_t size, uint32_t* error) {
  if (offset > static_cast<uint64_t>(INT64_MAX)) return 0;  // past any end
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD done = 0;
  if (!ReadFile(handle_, out, size, &done, &at)) {
    *error = GetLastError();
    // With an OVERLAPPED on a synchronous handle, a read starting at or past the end fails with
    // this code; it counts as 0 bytes read, not as an error.
    return *error == ERROR_HANDLE_EOF ? 0 : -1;
  }
  return done;
}

bool HostFile::Size(uint64_t* size) const {
  LARGE_INTEGER s{};
  if (!GetFileSizeEx(handle_, &s)) return false;
  *size = static_cast<uint64_t>(s.QuadPart);
  return true;
}
