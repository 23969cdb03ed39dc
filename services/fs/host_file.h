// A host file read at offsets, as an OffsetReader: ReadFile with an offset
// on Windows, pread elsewhere. One object serves every thread (no file
// position is shared). The .add files of the archive additions are held
// this way, and an open disc file's handle is read through one.
#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>

#include "services/fs/offset_reader.h"

class HostFile final : public OffsetReader {
 public:
  // An existing file, opened for reading (on Windows shared for reading and
  // deletion); null when it can't be opened.
  static std::unique_ptr<HostFile> Open(const std::filesystem::path& path);
#if defined(_WIN32)
  // A handle that stays its owner's (an open guest file's): never closed here.
  explicit HostFile(void* borrowed_handle) : handle_(borrowed_handle), owned_(false) {}
#endif
  HostFile(const HostFile&) = delete;
  HostFile& operator=(const HostFile&) = delete;
  ~HostFile() override;

  // At most `size` bytes at `offset`: the count read (0 at or past the end),
  // or -1 with the system's error code in *error.
  int64_t ReadAt(uint64_t offset, void* out, uint32_t size, uint32_t* error) override;
  // The file's size now; false when the system can't tell.
  bool Size(uint64_t* size) const;

 private:
  HostFile() = default;
#if defined(_WIN32)
  void* handle_ = reinterpret_cast<void*>(~uintptr_t{0});  // INVALID_HANDLE_VALUE
#else
  int fd_ = -1;
#endif
  bool owned_ = true;
};
