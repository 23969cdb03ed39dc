// The portable side of sparse_file.h: POSIX files leave unwritten gaps as
// holes by themselves.
#if !defined(_WIN32)
#include <fcntl.h>
#include <unistd.h>

#include <stdexcept>

#include "tests/support/sparse_file.h"

namespace testkit {

SparseFile::SparseFile(const std::filesystem::path& file, const std::string& what) : what_(what) {
  fd_ = open(file.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
  // The destructor doesn't run after a throw from the constructor, so close never gets this -1.
  if (fd_ < 0) throw std::runtime_error(what_ + " can't be created");
}

SparseFile::~SparseFile() { close(fd_); }

void SparseFile::WriteAt(uint64_t at, const char* data, size_t size) {
  while (size > 0) {
    // pwrite may take fewer bytes than asked, so the loop goes on behind those written.
    const ssize_t n = pwrite(fd_, data, size, static_cast<off_t>(at));
    // Zero counts as a failure too, since the loop would otherwise make no progress.
    if (n <= 0) throw std::runtime_error("writing " + what_ + " failed");
    at += static_cast<uint64_t>(n);
    data += n;
    size -= static_cast<size_t>(n);
  }
}

void SparseFile::SetSize(uint64_t size) {
  // Cuts or extends without moving any data; later writes name their own offsets.
  if (ftruncate(fd_, static_cast<off_t>(size)) != 0) {
    throw std::runtime_error(what_ + "'s size can't be set");
  }
}

}  // namespace testkit
#endif
