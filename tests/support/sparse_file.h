// A file written at offsets whose gaps stay holes (no disk space), for the
// test fixture writers: a Windows side (sparse_file_windows.cpp) and a
// portable one (sparse_file_portable.cpp). Errors throw std::runtime_error
// with the given message.
#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace testkit {

class SparseFile {
 public:
  // Creates or empties the file; `what` names it in error messages.
  SparseFile(const std::filesystem::path& file, const std::string& what);
  ~SparseFile();
  SparseFile(const SparseFile&) = delete;
  SparseFile& operator=(const SparseFile&) = delete;

  void WriteAt(uint64_t at, const char* data, size_t size);
  // Cuts or extends the file to `size` bytes (an extension is a hole).
  void SetSize(uint64_t size);

 private:
  std::string what_;
  void* handle_ = nullptr;  // the Windows handle
  int fd_ = -1;             // the portable descriptor
};

}  // namespace testkit
