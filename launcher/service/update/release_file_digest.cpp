#include "launcher/service/update/release_file_digest.h"

#include <windows.h>

#include <vector>

#include "launcher/shell/folders/file_tools.h"

std::string FileSha256Hex(const std::filesystem::path& file) {
  HANDLE handle = CreateFileW(file.wstring().c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return "";
  constexpr DWORD kBlock = 1 << 20;
  std::vector<uint8_t> block(kBlock);
  Sha256 hash;
  bool read_ok = true;
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(handle, block.data(), kBlock, &got, nullptr)) {
      read_ok = false;
      break;
    }
    if (got == 0) break;
    hash.Add(block.data(), got);
  }
  CloseHandle(handle);
  uint8_t digest[32];
  // A read error must not pass for the digest of the bytes read before it.
  if (!hash.Finish(digest) || !read_ok) return "";
  return DigestHex(digest);
}
