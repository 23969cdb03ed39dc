/*
 * Moves whole files between disk and memory through Win32 handles, with bytes unchanged, and
 * converts line ends as a separate step on strings. Two loops do the reading: one sizes a string
 * from the file, the other fills a caller's buffer up to a limit. The remaining readers wrap these
 * and settle what the caller's string holds after a failure. No state is kept between calls, and
 * each handle is closed before its function returns.
 */
#include "launcher/online/file_bytes.h"

#include <windows.h>

bool WriteFileBytes(const std::filesystem::path& path, const std::string& data) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  bool ok = true;
  size_t done = 0;
  while (ok && done < data.size()) {
    // WriteFile takes a 32-bit count, so large data goes out in pieces of at most 1 GiB; 2.5 GiB
    // takes three writes.
    DWORD chunk = static_cast<DWORD>(std::min<size_t>(data.size() - done, 1u << 30));
    DWORD written = 0;
    ok = WriteFile(file, data.data() + done, chunk, &written, nullptr) && written == chunk;
    done += written;
  }
  // CloseHandle stands first so that the handle is closed even when a write has failed.
  return CloseHandle(file) && ok;
}

bool ReadFileBytesChecked(const std::filesystem::path& path, std::string* data) {
  data->clear();
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  // The file as long as it is when opened, read straight into the result.
  LARGE_INTEGER size{};
  bool ok = GetFileSizeEx(file, &size) != 0;
  if (ok) data->resize(static_cast<size_t>(size.QuadPart));
  size_t done = 0;
  while (ok && done < data->size()) {
    DWORD got = 0;
    const DWORD want = static_cast<DWORD>(std::min<size_t>(data->size() - done, 1u << 30));
    ok = ReadFile(file, data->data() + done, want, &got, nullptr) != 0;
    if (ok && got == 0) break;  // shorter than it was: take what is there
    done += got;
  }
  // Cuts off the part that was not filled: a file of 100 bytes that shrank to 60 gives 60. After a
  // failed read the bytes read so far stay in *data.
  data->resize(done);
  CloseHandle(file);
  return ok;
}

bool ReadFileInto(const std::filesystem::path& path, char* to, uint64_t most, uint64_t* got) {
  *got = 0;
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  // Up to `most` bytes, then one more read to tell a longer file.
  uint64_t done = 0;
  bool ok = true;
  while (ok && done < most) {
    DWORD part = 0;
    const DWORD want = static_cast<DWORD>(std::min<uint64_t>(most - done, 1u << 30));
    ok = ReadFile(file, to + done, want, &part, nullptr) != 0;
    if (ok && part == 0) break;  // shorter: take what is there
    done += part;
  }
  // A file shorter than the limit has already met its end. At the limit, one more byte tells: with
  // most = 4, a 4-byte file passes and a 5-byte file fails.
  if (ok && done == most) {
    char more;
    DWORD part = 0;
    ok = ReadFile(file, &more, 1, &part, nullptr) != 0 && part == 0;
  }
  CloseHandle(file);
  if (ok) *got = done;
  return ok;
}

bool AppendFileBytes(const std::filesystem::path& path, uint64_t most, std::string* data) {
  const size_t start = data->size();
  // Read straight into place.
  data->resize(start + static_cast<size_t>(most));
  uint64_t got = 0;
  const bool ok = ReadFileInto(path, data->data() + start, most, &got);
  // On failure this also removes partly read bytes, since *got stays 0 and the old length is
  // restored.
  data->resize(ok ? start + static_cast<size_t>(got) : start);
  return ok;
}

std::string ReadFileBytes(const std::filesystem::path& path) {
  std::string data;
  // Drops the partial bytes a failed read leaves, so callers see either the content or nothing.
  if (!ReadFileBytesChecked(path, &data)) data.clear();
  return data;
}

std::string ToTextFileLines(const std::string& text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (char c : text) {
    if (c == '\n') out.push_back('\r');
    out.push_back(c);
  }
  return out;
}

std::string FromTextFileLines(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i) {
    // Drops only a "\r" directly before "\n"; a lone one stays. Text that already held "\r\n" is
    // written as "\r\r\n" and comes back as "\r\n".
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
    out.push_back(bytes[i]);
  }
  return out;
}
