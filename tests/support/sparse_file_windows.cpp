/*
 * Writes a fixture file at chosen offsets through one Windows handle. The constructor asks for a
 * sparse file before anything is written, as Windows would otherwise give the gaps disk space.
 */
#include <windows.h>
#include <winioctl.h>

#include <algorithm>
#include <stdexcept>

#include "tests/support/sparse_file.h"

namespace testkit {

SparseFile::SparseFile(const std::filesystem::path& file, const std::string& what) : what_(what) {
  HANDLE h = CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) throw std::runtime_error(what_ + " can't be created");
  DWORD ignored = 0;
  // The result is ignored: without sparse support the contents are the same and only take more
  // space.
  DeviceIoControl(h, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &ignored, nullptr);
  handle_ = h;
}

SparseFile::~SparseFile() { CloseHandle(static_cast<HANDLE>(handle_)); }

void SparseFile::WriteAt(uint64_t at, const char* data, size_t size) {
  while (size > 0) {
    // WriteFile takes a 32-bit length, so large data goes out in 16 MB pieces: 40 MB as 16, 16 and
    // 8.
    DWORD piece = DWORD(std::min<size_t>(size, 1u << 24));
    OVERLAPPED where{};
    where.Offset = DWORD(at);
    where.OffsetHigh = DWORD(at >> 32);
    DWORD written = 0;
    if (!WriteFile(static_cast<HANDLE>(handle_), data, piece, &written, &where) ||
        written != piece) {
      throw std::runtime_error("writing " + what_ + " failed");
    }
    at += piece;
    data += piece;
    size -= piece;
  }
}

void SparseFile::SetSize(uint64_t size) {
  LARGE_INTEGER size_at;
  size_at.QuadPart = LONGLONG(size);
  // SetEndOfFile cuts at the file position, so that is moved first.
  if (!SetFilePointerEx(static_cast<HANDLE>(handle_), size_at, nullptr, FILE_BEGIN) ||
      !SetEndOfFile(static_cast<HANDLE>(handle_))) {
    throw std::runtime_error(what_ + "'s size can't be set");
  }
}

}  // namespace testkit
