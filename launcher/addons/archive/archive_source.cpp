/*
 * Reads bytes from a window of data that sits either in a shared string or in an open file.
 * OpenFile and BytesSource build a Source over the whole of its data, and a caller may narrow it
 * through start and length. Offsets given to the read functions count from start. ReadRange
 * allocates and hands over to ReadInto, which checks the window first and the real data after it,
 * so the two failures have different messages.
 */
#include "launcher/addons/archive/archive_source.h"

#include <cstring>
#include <limits>
#include <new>
#include <system_error>

#include "launcher/addons/archive/addons_error.h"

namespace addons {
namespace {

// The file's name as the message shows it: the narrow code page form, or
// UTF-8 where the code page can't hold it.
std::string NameForMessage(const std::filesystem::path& path) {
  const std::filesystem::path name = path.filename();
  try {
    return name.string();
  } catch (...) {
    const std::u8string utf8 = name.u8string();
    return std::string(utf8.begin(), utf8.end());
  }
}

}  // namespace

Source OpenFile(const std::filesystem::path& path) {
  std::error_code error;
  const uintmax_t size = std::filesystem::file_size(path, error);
  auto file = std::make_shared<std::ifstream>();
  if (!error) file->open(path, std::ios::binary);
  if (error || !file->is_open()) Fail("a file can't be read: " + NameForMessage(path));
  Source source;
  source.file = std::move(file);
  source.length = uint64_t(size);
  return source;
}

Source BytesSource(std::string bytes) {
  Source source;
  // Taken before the move, after which the argument's size is unspecified.
  source.length = bytes.size();
  source.bytes = std::make_shared<const std::string>(std::move(bytes));
  return source;
}

void CheckRange(const Source& source, uint64_t offset, uint64_t size) {
  // The order matters: once offset is known to be at most length, the subtraction can't wrap. With
  // length 10, offset 4 and size 7, 7 exceeds 6 and fails.
  if (offset > source.length || size > source.length - offset || size > kMaxRead) {
    Fail("a read past the end (" + std::to_string(size) + " bytes at " + std::to_string(offset) +
         " of " + std::to_string(source.length) + ")");
  }
}

std::string ReadRange(const Source& source, uint64_t offset, uint64_t size) {
  CheckRange(source, offset, size);
  std::string out;
  try {
    out.assign(size_t(size), '\0');
  } catch (const std::bad_alloc&) {
    Fail("it couldn't be read");
  }
  ReadInto(source, offset, size, out.data());
  return out;
}

void ReadInto(const Source& source, uint64_t offset, uint64_t size, char* out) {
  CheckRange(source, offset, size);
  if (source.start > std::numeric_limits<uint64_t>::max() - offset) Fail("it couldn't be read");
  const uint64_t at = source.start + offset;
  if (source.bytes) {
    const std::string& bytes = *source.bytes;
    if (at > bytes.size() || size > bytes.size() - at) Fail("it couldn't be read");
    if (size > 0) std::memcpy(out, bytes.data() + at, size_t(size));
    return;
  }
  if (!source.file) Fail("it couldn't be read");
  if (at > uint64_t(std::numeric_limits<std::streamoff>::max())) Fail("it couldn't be read");
  std::ifstream& file = *source.file;
  // Copies of a Source share this stream, so an earlier failed read may have left its error bits
  // set, and the seek would then fail too.
  file.clear();
  file.seekg(std::streamoff(at), std::ios::beg);
  if (!file) Fail("it couldn't be read");
  if (size > 0) {
    file.read(out, std::streamsize(size));
    if (!file || uint64_t(file.gcount()) != size) Fail("it couldn't be read");
  }
}

}  // namespace addons
