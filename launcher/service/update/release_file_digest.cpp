/*
 * Hashes a file on disk, either afresh or through a process-wide store of earlier digests. The
 * cached route takes the file's identity from its metadata and returns the stored digest when that
 * identity still agrees. Otherwise it reads the whole file, takes the identity again and stores
 * the digest only if the two match. One mutex guards the store and is not held while hashing, so
 * two threads may hash the same file at once.
 */
#include "launcher/service/update/release_file_digest.h"

#include <windows.h>

#include <map>
#include <mutex>
#include <vector>

#include "launcher/shell/sha256/sha256.h"

std::string FileSha256Hex(const std::filesystem::path& file) {
  // Write sharing is left out: the open fails while a writer has the file, and nobody can start
  // writing during the read. Delete sharing still lets it be renamed or removed.
  HANDLE handle = CreateFileW(file.wstring().c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return "";
  constexpr DWORD kBlock = 1 << 20;
  std::vector<uint8_t> block(kBlock);
  // Our own SHA-256: on the processor's SHA extensions it runs several
  // times faster than the system's provider.
  sha256::Hash hash;
  bool read_ok = true;
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(handle, block.data(), kBlock, &got, nullptr)) {
      read_ok = false;
      break;
    }
    // A successful read of zero bytes is the end of the file; an empty file stops here at once and
    // gets the digest of no bytes.
    if (got == 0) break;
    hash.Add(block.data(), got);
  }
  CloseHandle(handle);
  // A read error must not pass for the digest of the bytes read before it.
  if (!read_ok) return "";
  uint8_t digest[32];
  hash.Finish(digest);
  return sha256::DigestHex(digest);
}

namespace {

struct KnownDigest {
  uint64_t size = 0;
  uint64_t written = 0;
  uint64_t file_id = 0;  // a file put there anew (moved, re-created) gets another
  uint32_t volume = 0;
  std::string digest;
  bool SameFile(const KnownDigest& o) const {
    return size == o.size && written == o.written && file_id == o.file_id && volume == o.volume;
  }
};

bool FileIdentity(const std::filesystem::path& file, KnownDigest* identity) {
  HANDLE handle = CreateFileW(file.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info;
  const bool ok = GetFileInformationByHandle(handle, &info) && !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
  CloseHandle(handle);
  if (!ok) return false;
  // Windows hands out each 64-bit value as two 32-bit halves: high 1 and low 5 make 4294967301.
  identity->size = (uint64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  identity->written = (uint64_t(info.ftLastWriteTime.dwHighDateTime) << 32) | info.ftLastWriteTime.dwLowDateTime;
  identity->file_id = (uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  identity->volume = info.dwVolumeSerialNumber;
  return true;
}

}  // namespace

std::string CachedFileSha256Hex(const std::filesystem::path& file) {
  static std::mutex mutex;
  static std::map<std::wstring, KnownDigest> known;
  KnownDigest now;
  // Without an identity there is nothing to compare, so the result comes straight from hashing and
  // is not stored.
  if (!FileIdentity(file, &now)) return FileSha256Hex(file);
  // Normalised as text only, without asking the disk: a\.\b and a\b share one entry.
  const std::wstring key = file.lexically_normal().wstring();
  {
    std::lock_guard<std::mutex> lock(mutex);
    auto it = known.find(key);
    if (it != known.end() && it->second.SameFile(now)) return it->second.digest;
  }
  now.digest = FileSha256Hex(file);
  KnownDigest after;
  // Written while it was read: not remembered.
  if (now.digest.empty() || !FileIdentity(file, &after) || !after.SameFile(now)) return now.digest;
  std::lock_guard<std::mutex> lock(mutex);
  known[key] = now;
  return now.digest;
}
