// A window of bytes an archive is read from: a file opened once and shared by
// every copy (nested archives read their parent's file through a window), or
// an immutable byte string. Every read seeks to start + offset, so the shared
// stream position left by an earlier read never matters.
#pragma once
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace addons {

struct Source {
  std::shared_ptr<std::ifstream> file;
  std::shared_ptr<const std::string> bytes;
  uint64_t start = 0;
  uint64_t length = 0;
};

// The largest single read, and the largest unpacked entry.
constexpr uint64_t kMaxRead = uint64_t(1) << 31;

// The whole file as a Source. Fails "a file can't be read: NAME" (the last
// path component) when the file can't be opened or its size can't be taken.
Source OpenFile(const std::filesystem::path& path);

// A Source over a copy of `bytes`.
Source BytesSource(std::string bytes);

// Fails "a read past the end (S bytes at O of L)" unless [offset, offset +
// size) lies inside the window and size is at most 2^31.
void CheckRange(const Source& source, uint64_t offset, uint64_t size);

// The bytes [offset, offset + size) of the window. Fails as CheckRange, and
// "it couldn't be read" when the file read fails or the window lies outside
// its file or string.
std::string ReadRange(const Source& source, uint64_t offset, uint64_t size);

// ReadRange into `size` bytes at `out` instead of a new string, with the
// same checks and failures.
void ReadInto(const Source& source, uint64_t offset, uint64_t size, char* out);

}  // namespace addons
