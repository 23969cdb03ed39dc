// The side of host_file.h for systems other than Windows (the native
// sanitizer build and its tests).
#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "services/fs/host_file.h"

std::unique_ptr<HostFile> HostFile::Open(const std::filesystem::path& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {  // as on Windows: no folders
    close(fd);
    return nullptr;
  }
  std::unique_ptr<HostFile> file(new HostFile);
  file->fd_ = fd;
  return file;
}

HostFile::~HostFile() {
  if (owned_ && fd_ >= 0) close(fd_);
}

int64_t HostFile::ReadAt(uint64_t offset, void* out, uint32_t size, uint32_t* error) {
  if (offset > static_cast<uint64_t>(INT64_MAX)) return 0;  // past any end
  for (;;) {
    const ssize_t n = pread(fd_, out, size, static_cast<off_t>(offset));
    if (n >= 0) return n;
    if (errno == EINTR) continue;
    *error = static_cast<uint32_t>(errno);
    return -1;
  }
}

bool HostFile::Size(uint64_t* size) const {
  struct stat st {};
  if (fstat(fd_, &st) != 0) return false;
  *size = static_cast<uint64_t>(st.st_size);
  return true;
}
#endif
